// Keys that reach the page after a click that came after them. WebKitGTK
// hands the page one key at a time, each once the page has handled the one
// before, while a click travels on its own: when keys come faster than that
// (a password manager types a key every few milliseconds, and a busy machine
// slows every round), a click that followed them overtakes them and moves the
// focus first. Every event keeps the time at which it was made, so a key made
// before the last press still goes to the text box that had the focus then.

type TextBox = HTMLInputElement | HTMLTextAreaElement;

interface Press {
  readonly time: number;
  readonly box: TextBox;
}

let lastPress: Press | undefined;

function isTextBox(element: Element | null): element is TextBox {
  // Only boxes with a caret: the character goes in where it is.
  return (element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement) && element.selectionStart !== null;
}

function isCharacter(event: KeyboardEvent): boolean {
  return [...event.key].length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey;
}

function typeInto(box: TextBox, text: string): void {
  const start = box.selectionStart ?? box.value.length;
  const end = box.selectionEnd ?? start;
  if (box.maxLength >= 0 && box.value.length - (end - start) + text.length > box.maxLength) return;
  box.setRangeText(text, start, end, "end");
  box.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertText", data: text }));
}

function notePress(event: PointerEvent): void {
  // Before the press moves the focus.
  const active = document.activeElement;
  lastPress = isTextBox(active) ? { time: event.timeStamp, box: active } : undefined;
}

function placeLateKey(event: KeyboardEvent): void {
  const press = lastPress;
  if (press === undefined || event.timeStamp >= press.time) return;
  if (!press.box.isConnected || document.activeElement === press.box) return;
  // A character goes into its box; any other key (Enter, Backspace, an
  // arrow) is dropped rather than acting on what the click chose.
  event.preventDefault();
  event.stopImmediatePropagation();
  if (isCharacter(event)) typeInto(press.box, event.key);
}

/** Listens, before anything else on the page, for presses and for keys made before them. */
export function keepKeysBeforeClicks(): void {
  window.addEventListener("pointerdown", notePress, true);
  window.addEventListener("keydown", placeLateKey, true);
}
