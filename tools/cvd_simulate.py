#!/usr/bin/python3
"""Colour-vision-deficiency simulation of a picture, and how close the stick colours come.

    tools/cvd_simulate.py CAPTURE.png OUT_PREFIX

Writes OUT_PREFIX-protanopia.png, -deuteranopia.png, -tritanopia.png (full dichromacy, the
matrices of Machado, Oliveira and Fernandes 2009 applied in linear RGB) and OUT_PREFIX-all.png
(the picture and the three side by side), and prints, for each simulation, the two palette
colours that come closest (CIEDE2000). Needs python3-numpy and python3-pil.
"""
import itertools
import sys

import numpy as np
from PIL import Image

PALETTE = {
    0: ("leaf green", (126, 179, 76)),
    1: ("amber", (244, 191, 58)),
    2: ("sky blue", (97, 187, 211)),
    3: ("brick orange", (218, 101, 64)),
    4: ("plum", (125, 85, 124)),
    5: ("violet", (154, 112, 194)),
    6: ("sage green", (122, 164, 124)),
}

MATRICES = {
    "protanopia": [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
    "deuteranopia": [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.011820, 0.042940, 0.968881]],
    "tritanopia": [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602], [0.004733, 0.691367, 0.303900]],
}


def to_linear(srgb):
    c = srgb / 255.0
    return np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)


def to_srgb(linear):
    c = np.clip(linear, 0, 1)
    return np.where(c <= 0.0031308, c * 12.92, 1.055 * c ** (1 / 2.4) - 0.055) * 255.0


def simulate(rgb, name):
    m = np.array(MATRICES[name])
    return to_srgb(to_linear(rgb.astype(np.float64)) @ m.T)


def to_lab(rgb):
    lin = to_linear(np.asarray(rgb, dtype=np.float64))
    xyz = lin @ np.array([[0.4124, 0.3576, 0.1805], [0.2126, 0.7152, 0.0722], [0.0193, 0.1192, 0.9505]]).T
    xyz = xyz / np.array([0.95047, 1.0, 1.08883])
    f = np.where(xyz > (6 / 29) ** 3, np.cbrt(xyz), xyz / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.array([116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])])


def ciede2000(lab1, lab2):
    L1, a1, b1 = lab1
    L2, a2, b2 = lab2
    c_bar = (np.hypot(a1, b1) + np.hypot(a2, b2)) / 2
    g = 0.5 * (1 - np.sqrt(c_bar ** 7 / (c_bar ** 7 + 25 ** 7)))
    a1p, a2p = a1 * (1 + g), a2 * (1 + g)
    c1p, c2p = np.hypot(a1p, b1), np.hypot(a2p, b2)
    h1p = np.degrees(np.arctan2(b1, a1p)) % 360
    h2p = np.degrees(np.arctan2(b2, a2p)) % 360
    dLp, dCp = L2 - L1, c2p - c1p
    dh = h2p - h1p
    if c1p * c2p == 0:
        dh = 0
    elif dh > 180:
        dh -= 360
    elif dh < -180:
        dh += 360
    dHp = 2 * np.sqrt(c1p * c2p) * np.sin(np.radians(dh / 2))
    Lp, Cp = (L1 + L2) / 2, (c1p + c2p) / 2
    if c1p * c2p == 0:
        hp = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hp = (h1p + h2p) / 2
    else:
        hp = (h1p + h2p + 360) / 2 if h1p + h2p < 360 else (h1p + h2p - 360) / 2
    t = (1 - 0.17 * np.cos(np.radians(hp - 30)) + 0.24 * np.cos(np.radians(2 * hp))
         + 0.32 * np.cos(np.radians(3 * hp + 6)) - 0.20 * np.cos(np.radians(4 * hp - 63)))
    sl = 1 + 0.015 * (Lp - 50) ** 2 / np.sqrt(20 + (Lp - 50) ** 2)
    sc, sh = 1 + 0.045 * Cp, 1 + 0.015 * Cp * t
    rt = -2 * np.sqrt(Cp ** 7 / (Cp ** 7 + 25 ** 7)) * np.sin(np.radians(60 * np.exp(-(((hp - 275) / 25) ** 2))))
    return float(np.sqrt((dLp / sl) ** 2 + (dCp / sc) ** 2 + (dHp / sh) ** 2 + rt * (dCp / sc) * (dHp / sh)))


def closest_pairs(name, count=3):
    sim = {k: simulate(np.array(rgb, dtype=np.float64), name) for k, (_, rgb) in PALETTE.items()}
    pairs = [(ciede2000(to_lab(sim[a]), to_lab(sim[b])), a, b) for a, b in itertools.combinations(PALETTE, 2)]
    return sorted(pairs)[:count]


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    picture = np.asarray(Image.open(sys.argv[1]).convert("RGB"))
    prefix = sys.argv[2]
    panels = [picture]
    for name in MATRICES:
        out = simulate(picture, name).round().astype(np.uint8)
        Image.fromarray(out).save(f"{prefix}-{name}.png")
        panels.append(out)
        close = ", ".join(f"{PALETTE[a][0]} {a} / {PALETTE[b][0]} {b}: {d:.1f}" for d, a, b in closest_pairs(name))
        print(f"{name}: closest stick colours (CIEDE2000) {close}")
    Image.fromarray(np.concatenate(panels, axis=1)).save(f"{prefix}-all.png")
    return 0


if __name__ == "__main__":
    sys.exit(main())
