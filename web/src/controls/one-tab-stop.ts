// A row of buttons that is one Tab stop, as in a toolbar: the focus enters
// on the chosen button (else the first), the arrow keys, Home and End move
// it along the row, and Enter or Space chooses. Segmented choices and colour
// swatches both work this way.

const steps: Readonly<Record<string, number>> = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 };

function moveAlong(buttons: readonly HTMLElement[], event: KeyboardEvent): void {
  const at = buttons.indexOf(event.target as HTMLElement);
  const step = steps[event.key];
  const to =
    event.key === "Home" ? 0 : event.key === "End" ? buttons.length - 1 : step === undefined ? undefined : at + step;
  const next = to === undefined || at < 0 ? undefined : buttons[Math.min(Math.max(to, 0), buttons.length - 1)];
  if (next === undefined) return;
  event.preventDefault();
  for (const button of buttons) button.tabIndex = button === next ? 0 : -1;
  next.focus();
}

/** Makes `group`, which holds `buttons`, one Tab stop, on the button at `chosen` (the first when none is). */
export function oneTabStop<T extends HTMLElement>(group: T, buttons: readonly HTMLElement[], chosen: number): T {
  buttons.forEach((button, index) => {
    button.tabIndex = index === Math.max(chosen, 0) ? 0 : -1;
  });
  group.addEventListener("keydown", (event) => moveAlong(buttons, event));
  return group;
}
