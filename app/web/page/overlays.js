// What the page lays over the canvas where the game draws it, for what only the browser's own
// elements do: the text field (a phone's keyboard, the browser's editing) and the Share button
// (a share or a copy inside the tap's own event, which some browsers insist on).
'use strict';

// A box given as a fraction of the frame, placed over the canvas as it is now.
function tallowbrinePlaceOver(element, canvas, area) {
  const box = canvas.getBoundingClientRect();
  element.style.left = `${box.left + area.x * box.width}px`;
  element.style.top = `${box.top + area.y * box.height}px`;
  element.style.width = `${area.width * box.width}px`;
  element.style.height = `${area.height * box.height}px`;
}

// The game's text field: the game hears every change and keeps only what its fonts draw; the
// input shows what it kept.
window.tallowbrineTextField = (canvas, edit) => {
  // The game's edits, as Director::TextEdit numbers them.
  const REPLACE = 2;
  const SUBMIT = 3;
  const CANCEL = 4;
  let input = null;
  let area = null;

  function place() {
    if (!input || !area) return;
    tallowbrinePlaceOver(input, canvas(), area);
    input.style.fontSize = `${area.height * canvas().getBoundingClientRect().height * 0.6}px`;
  }

  function close(how) {
    if (!input) return;
    const gone = input;
    input = null;
    gone.remove();
    if (how !== undefined) edit(how, '');
  }

  function show(x, y, width, height, text, maxCharacters) {
    close();
    area = {x, y, width, height};
    input = document.createElement('input');
    input.id = 'text-field';
    input.type = 'text';
    input.value = text;
    input.maxLength = maxCharacters * 2;  // UTF-16 units; the game counts characters itself
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.setAttribute('autocapitalize', 'words');
    input.setAttribute('enterkeyhint', 'done');
    input.setAttribute('aria-label', 'Your name');
    // The game's own keys (SDL's listeners on the window) must not see what is typed here: they
    // would take Backspace from the input and send the text twice.
    for (const type of ['keydown', 'keypress', 'keyup']) input.addEventListener(type, (e) => e.stopPropagation());
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') {
        e.preventDefault();
        close(SUBMIT);
      } else if (e.key === 'Escape') {
        e.preventDefault();
        close(CANCEL);
      }
    });
    input.addEventListener('input', () => edit(REPLACE, input.value));
    // A phone's keyboard closed, or a tap elsewhere: what is typed stands.
    input.addEventListener('blur', () => close(SUBMIT));
    document.body.appendChild(input);
    place();
    input.focus();
    input.setSelectionRange(input.value.length, input.value.length);
  }

  function setText(text) {
    if (!input || input.value === text) return;
    input.value = text;
    input.setSelectionRange(text.length, text.length);
  }

  window.addEventListener('resize', place);
  return {show, setText, hide: () => close()};
};

// The Share button: see-through over the one the game draws, which says how it went.
// `share(text)` answers 'shared', 'copied', 'cancelled' or 'failed'; `done` hears it.
window.tallowbrineShareButton = (canvas, share, done) => {
  let button = null;
  let area = null;
  let text = '';
  let sharing = false;

  const place = () => { if (button) tallowbrinePlaceOver(button, canvas(), area); };

  function withdraw() {
    button?.remove();
    button = null;
  }

  function offer(x, y, width, height, line) {
    withdraw();
    area = {x, y, width, height};
    text = line;
    button = document.createElement('button');
    button.id = 'share-button';
    button.type = 'button';
    button.textContent = 'Share';
    button.addEventListener('click', () => {
      // The browser allows one share at a time.
      if (sharing) return;
      sharing = true;
      share(text).then((how) => done(how), () => done('failed')).finally(() => { sharing = false; });
    });
    document.body.appendChild(button);
    place();
  }

  window.addEventListener('resize', place);
  return {offer, withdraw};
};
