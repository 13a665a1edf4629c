// The game's text field in the page: an HTML input laid over the canvas where the game draws the
// field, so a phone shows its keyboard and the browser its editing. The game hears every change
// and keeps only what its fonts draw; the input shows what it kept.
'use strict';

window.tallowbrineTextField = (canvas, edit) => {
  // The game's edits, as Director::TextEdit numbers them.
  const REPLACE = 2;
  const SUBMIT = 3;
  const CANCEL = 4;
  let input = null;
  let area = null;

  function place() {
    if (!input || !area) return;
    const box = canvas().getBoundingClientRect();
    input.style.left = `${box.left + area.x * box.width}px`;
    input.style.top = `${box.top + area.y * box.height}px`;
    input.style.width = `${area.width * box.width}px`;
    input.style.height = `${area.height * box.height}px`;
    input.style.fontSize = `${area.height * box.height * 0.6}px`;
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
