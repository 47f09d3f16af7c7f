// Keeps the user's place while the page rebuilds what they are using. Every
// render replaces the whole screen, and a control may rebuild itself; the
// person is in the middle of something all the same. Around each rebuild
// this module notes the element that has the focus, its caret and
// selection, the values typed or chosen but not yet applied, and the scroll
// offset, and gives them back to the same elements of the new build.
//
// An element is found again by its spot: the "data-key" attributes of its
// ancestors (screen, device, control, field), outermost first, then its own
// "data-key", or else its tag and name with its rank among the elements of
// that tag and name under the nearest keyed ancestor; after a change of
// language, which renames them all, its tag and rank alone.

const focusable = "button, input, select, textarea, [tabindex]";
// Fields whose value the user types: kept until the control applies it.
const typedTypes = new Set(["text", "password", "search", "email", "url", "tel", "number"]);

interface Spot {
  readonly scopes: readonly string[];
  readonly named: string;
  readonly ranked: string;
}

interface Edited {
  readonly spot: Spot;
  readonly value: string;
}

interface Focus {
  readonly spot: Spot;
  /**
   * The keys of the elements beside it in its scope. When it is gone, the
   * element now at its rank is one of these, not it: it stood elsewhere.
   */
  readonly besides: ReadonlySet<string>;
  readonly selection: readonly [number, number, "forward" | "backward" | "none"] | undefined;
  /** The spots of the elements after it, then of those before it, nearest first. */
  readonly around: readonly Spot[];
  readonly inDialog: boolean;
  /** It was in sight: if a render moves it out (a starred device goes up to the favourites), it follows. */
  readonly inSight: boolean;
}

/** What a rebuild must give back. */
interface Place {
  readonly focus: Focus | undefined;
  readonly edited: readonly Edited[];
}

function scopeOf(element: Element): Element | null {
  for (let at = element.parentElement; at !== null; at = at.parentElement) {
    if (at.hasAttribute("data-key")) return at;
  }
  return null;
}

function named(element: Element): string {
  const name =
    element.getAttribute("aria-label") ??
    element.getAttribute("name") ??
    element.getAttribute("placeholder") ??
    element.textContent?.trim() ??
    "";
  return `${element.localName} ${name}`;
}

const ranked = (element: Element) => element.localName;

/** The focusable elements whose nearest keyed ancestor is `scope` (the page's top when null). */
function members(scope: Element | null): Element[] {
  return [...(scope ?? document).querySelectorAll(focusable)].filter((element) => scopeOf(element) === scope);
}

/** Each of the scope's members with its key: its own "data-key", else what `kind` says of it, with its rank among the alike. */
function keysIn(scope: Element | null, kind: (element: Element) => string): Map<Element, string> {
  const seen = new Map<string, number>();
  return new Map(
    members(scope).map((element) => {
      const id = kind(element);
      const rank = seen.get(id) ?? 0;
      seen.set(id, rank + 1);
      return [element, element.getAttribute("data-key") ?? `${id}#${rank}`];
    }),
  );
}

/** The element's key in its scope. */
function ownKey(element: Element, kind: (element: Element) => string): string {
  return keysIn(scopeOf(element), kind).get(element) ?? element.getAttribute("data-key") ?? kind(element);
}

function spotOf(element: Element): Spot {
  const scopes: string[] = [];
  for (let scope = scopeOf(element); scope !== null; scope = scopeOf(scope)) {
    scopes.unshift(scope.getAttribute("data-key") ?? "");
  }
  return { scopes, named: ownKey(element, named), ranked: ownKey(element, ranked) };
}

function keyedChild(scope: Element | null, key: string): Element | undefined {
  return [...(scope ?? document).querySelectorAll("[data-key]")].find(
    (element) => element.getAttribute("data-key") === key && scopeOf(element) === scope,
  );
}

/** The deepest of the spot's scopes that the page has now, and whether all are there. */
function deepestScope(spot: Spot): { scope: Element | null; whole: boolean } {
  let scope: Element | null = null;
  for (const key of spot.scopes) {
    const next = keyedChild(scope, key);
    if (next === undefined) return { scope, whole: false };
    scope = next;
  }
  return { scope, whole: true };
}

/**
 * The element at `spot` in the page now: by its key, else (its name changed
 * with the language) by its rank, unless the element at that rank is one of
 * `besides`.
 */
function find(spot: Spot, besides: ReadonlySet<string> = new Set()): Element | undefined {
  const { scope, whole } = deepestScope(spot);
  if (!whole) return undefined;
  const byName = keysIn(scope, named);
  const byRank = keysIn(scope, ranked);
  const withName = [...byName].find(([, key]) => key === spot.named)?.[0];
  const atRank = [...byRank].find(([element, key]) => key === spot.ranked && !besides.has(byName.get(element) ?? ""));
  return keyedChild(scope, spot.named) ?? withName ?? atRank?.[0];
}

function isTyped(element: Element): element is HTMLInputElement | HTMLTextAreaElement {
  return element instanceof HTMLTextAreaElement || (element instanceof HTMLInputElement && typedTypes.has(element.type));
}

/** The value the user put into a field and no control has applied yet, if any. */
function unappliedValue(element: Element): string | undefined {
  if (isTyped(element)) return element.value !== element.defaultValue ? element.value : undefined;
  if (element instanceof HTMLSelectElement) {
    const chosen = element.selectedOptions[0];
    return chosen !== undefined && !chosen.defaultSelected ? element.value : undefined;
  }
  return undefined;
}

/**
 * Marks a field's value as applied: the next rebuild shows what the state
 * says, not this value. Controls call it once they have sent what it holds.
 */
export function markApplied(element: HTMLInputElement | HTMLTextAreaElement | HTMLSelectElement): void {
  if (element instanceof HTMLSelectElement) {
    for (const option of element.options) option.defaultSelected = option.selected;
  } else {
    element.defaultValue = element.value;
  }
}

function isEnabled(element: Element): boolean {
  return !(element as HTMLButtonElement).disabled && element.getAttribute("aria-disabled") !== "true";
}

/** Whether the element shows within the part of its scrolling area on show. */
function inSight(element: Element): boolean {
  const box = element.getBoundingClientRect();
  const area = element.closest(".content")?.getBoundingClientRect() ?? { top: 0, bottom: window.innerHeight };
  return box.bottom > area.top && box.top < area.bottom;
}

function notePlace(): Place {
  const edited = [...document.querySelectorAll("input, select, textarea")].flatMap((element) => {
    const value = unappliedValue(element);
    return value === undefined ? [] : [{ spot: spotOf(element), value }];
  });
  const active = document.activeElement;
  if (active === null || active === document.body || !active.isConnected) return { focus: undefined, edited };
  const all = [...document.querySelectorAll(focusable)];
  const at = all.indexOf(active);
  const after = at < 0 ? [] : all.slice(at + 1, at + 6);
  const before = at < 0 ? [] : all.slice(Math.max(at - 5, 0), at).reverse();
  const selection =
    isTyped(active) && active.selectionStart !== null && active.selectionEnd !== null
      ? ([active.selectionStart, active.selectionEnd, active.selectionDirection ?? "none"] as const)
      : undefined;
  const spot = spotOf(active);
  const besides = new Set(keysIn(scopeOf(active), named).values());
  besides.delete(spot.named);
  return {
    focus: {
      spot,
      besides,
      selection,
      around: [...after, ...before].map(spotOf),
      inDialog: active.closest("[role=alertdialog]") !== null,
      inSight: inSight(active),
    },
    edited,
  };
}

// A press or a key that would use the busy element does nothing, as on the
// disabled element; keys that move the focus or close something still work.
function ignoreWhileBusy(event: Event): void {
  if (event instanceof KeyboardEvent && (event.key === "Tab" || event.key === "Escape")) return;
  event.preventDefault();
  event.stopImmediatePropagation();
}

/**
 * The element holding the focus became disabled (its command is on its way):
 * a disabled element cannot hold the focus, so this one stays enabled but
 * reads and acts as disabled until the next build.
 */
function keepFocusableWhileBusy(element: HTMLElement): void {
  (element as HTMLButtonElement).disabled = false;
  element.setAttribute("aria-disabled", "true");
  for (const type of ["click", "mousedown"]) element.addEventListener(type, ignoreWhileBusy, true);
  // A button acts on a key through its click; a slider or a drop-down on the key itself.
  if (!(element instanceof HTMLButtonElement)) element.addEventListener("keydown", ignoreWhileBusy, true);
}

function focusOn(element: Element): void {
  if (!(element instanceof HTMLElement)) return;
  if ((element as HTMLButtonElement).disabled) keepFocusableWhileBusy(element);
  element.focus({ preventScroll: true });
}

/**
 * The element to focus for a place: its own element; else, when its control
 * or card is still there, the nearest element left in it, or its first (On
 * and Off became a switch); else the nearest element left on the screen,
 * the next one first: what now stands in its place in reading order (a
 * hidden device's card went away, the scan's offer was answered).
 */
function landing(focus: Focus): Element | undefined {
  const same = find(focus.spot, focus.besides);
  if (same !== undefined) return same;
  const near = (within: Element | undefined) =>
    focus.around
      .map((spot) => find(spot))
      .find((element) => element !== undefined && isEnabled(element) && (within?.contains(element) ?? true));
  // Within the screen: the screen itself is no control or card.
  const { scope } = deepestScope(focus.spot);
  if (scope !== null && scopeOf(scope) !== null) {
    const inside = near(scope) ?? [...scope.querySelectorAll(focusable)].find(isEnabled);
    if (inside !== undefined) return inside;
  }
  return near(undefined);
}

function restoreFocus(focus: Focus): void {
  const element = landing(focus);
  if (element === undefined) return;
  focusOn(element);
  if (focus.inSight && !inSight(element)) element.scrollIntoView({ block: "nearest" });
  if (focus.selection !== undefined && isTyped(element) && find(focus.spot, focus.besides) === element) {
    try {
      element.setSelectionRange(...focus.selection);
    } catch {
      // A number box has no caret to set.
    }
  }
}

function restoreValues(edited: readonly Edited[]): void {
  for (const { spot, value } of edited) {
    const element = find(spot);
    if (element !== undefined && (isTyped(element) || element instanceof HTMLSelectElement)) element.value = value;
  }
}

/** Rebuilds part of the screen on show (a control's own content) and puts the user back in place. */
export function keepingPlace(rebuild: () => void): void {
  const place = notePlace();
  rebuild();
  restoreValues(place.edited);
  if (place.focus !== undefined && document.activeElement === document.body) restoreFocus(place.focus);
}

// What the user chose in controls but has not applied, by control key.
const unapplied = new Map<string, unknown>();

/** A control's choices not applied yet, kept across renders until it applies them or the screen changes. */
export function unappliedChoice<T>(key: string): T | undefined {
  return unapplied.get(key) as T | undefined;
}

export function keepUnapplied<T>(key: string, choice: T): T {
  unapplied.set(key, choice);
  return choice;
}

export function dropUnapplied(key: string): void {
  unapplied.delete(key);
}

/** Leaving the screen leaves every choice not applied on it. */
export function dropAllUnapplied(): void {
  unapplied.clear();
}

// The screen last built, and the place to go back to when the open
// confirmation closes.
let shownScreen: string | undefined;
let beforeDialog: Focus | undefined;
// Where the user was on each screen, for coming back to it.
const lastOnScreen = new Map<string, Focus>();

function firstFocusable(container: Element): Element | undefined {
  return [...container.querySelectorAll(focusable)].find(isEnabled);
}

/**
 * Replaces the screen and the bottom bar in `root` with `build`'s elements,
 * keeping the user's place. On the same screen everything stays: the focus,
 * caret, values, choices and scroll offset. A new screen drops the choices
 * of the last one, takes the focus where the user was on it last (else its
 * first control) when the focus was on an element, and starts at the top,
 * except the main screen, which takes over the offset of the content that
 * was on show. A confirmation that opens takes the focus; when it closes
 * the focus goes back where it was.
 */
export function renderScreen(root: HTMLElement, screen: string, build: () => HTMLElement[]): void {
  const offset = root.querySelector(".content")?.scrollTop ?? 0;
  const place = notePlace();
  const hadDialog = root.querySelector("[role=alertdialog]") !== null;
  const sameScreen = screen === shownScreen;
  if (!sameScreen) {
    dropAllUnapplied();
    beforeDialog = undefined;
    if (shownScreen !== undefined && place.focus !== undefined) lastOnScreen.set(shownScreen, place.focus);
  }
  shownScreen = screen;
  const elements = build();
  root.replaceChildren(...elements);
  const content = root.querySelector(".content");
  if (content !== null && (sameScreen || screen === "main")) content.scrollTop = offset;
  if (sameScreen) restoreValues(place.edited);

  const dialog = root.querySelector("[role=alertdialog]");
  if (dialog !== null && !hadDialog) {
    beforeDialog = place.focus;
    const first = firstFocusable(dialog);
    if (first !== undefined) focusOn(first);
  } else if (dialog === null && hadDialog && (place.focus === undefined || place.focus.inDialog)) {
    if (beforeDialog !== undefined) restoreFocus(beforeDialog);
    beforeDialog = undefined;
  } else if (sameScreen && place.focus !== undefined) {
    restoreFocus(place.focus);
  } else if (!sameScreen && place.focus !== undefined) {
    const back = lastOnScreen.get(screen);
    const element = (back && landing(back)) ?? firstFocusable(elements[0] ?? root);
    if (element !== undefined) focusOn(element);
  }
}
