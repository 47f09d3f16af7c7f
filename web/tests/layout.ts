// What a person with large text or a narrow window would find wrong with the
// screen on show: something cut off or running off the side, text standing
// one letter a line, a control clipped or covered, a Tab stop that stays out
// of sight. Shared by the browser tests; each fault comes back as a line that
// names the element.
import type { Page } from "playwright-core";

interface Probe {
  boxFaults(): string[];
  startTabWalk(): void;
  tabWalkDone(): boolean;
  endTabWalk(): string[];
}

/** The faults of the screen on show, then of each Tab stop as the keyboard reaches it. */
export async function layoutFaults(page: Page): Promise<string[]> {
  await page.evaluate(installProbe);
  // Called as text: the probe lives in the page.
  const faults = await page.evaluate<string[]>("layoutProbe.boxFaults()");
  // The page checks each stop as the Tab key comes up, when the focus has
  // moved and scrolled into view; the test only presses the key.
  await page.evaluate("layoutProbe.startTabWalk()");
  for (let presses = 0; presses < 500 && !(await page.evaluate<boolean>("layoutProbe.tabWalkDone()")); presses += 10) {
    for (let press = 0; press < 10; press++) await page.keyboard.press("Tab");
  }
  faults.push(...(await page.evaluate<string[]>("layoutProbe.endTabWalk()")));
  return [...new Set(faults)];
}

// Runs in the page, so it is written without any import or outside name.
function installProbe(): void {
  const slack = 0.5;
  interface Box {
    left: number;
    right: number;
    top: number;
    bottom: number;
  }
  const name = (element: Element) => {
    const classes = [...element.classList].map((one) => `.${one}`).join("");
    const label = element.getAttribute("aria-label") ?? element.textContent?.trim().slice(0, 30) ?? "";
    return `${element.localName}${classes} "${label}"`;
  };
  const boxOf = (rect: DOMRect): Box => ({ left: rect.left, right: rect.right, top: rect.top, bottom: rect.bottom });
  const meet = (a: Box, b: Box): Box => ({
    left: Math.max(a.left, b.left),
    right: Math.min(a.right, b.right),
    top: Math.max(a.top, b.top),
    bottom: Math.min(a.bottom, b.bottom),
  });
  const overlaps = (a: Box, b: Box) => {
    const both = meet(a, b);
    return both.right - both.left > 1 && both.bottom - both.top > 1;
  };
  const within = (inner: Box, outer: Box, margin: number) =>
    inner.left >= outer.left - margin &&
    inner.right <= outer.right + margin &&
    inner.top >= outer.top - margin &&
    inner.bottom <= outer.bottom + margin;
  const clips = (value: string) => value !== "visible";
  const scrolls = (style: CSSStyleDeclaration) =>
    ["auto", "scroll"].includes(style.overflowX) || ["auto", "scroll"].includes(style.overflowY);
  const windowBox = (): Box => ({
    left: 0,
    right: document.documentElement.clientWidth,
    top: 0,
    bottom: document.documentElement.clientHeight,
  });

  // Where a box can be seen: less what clipping ancestors cut off, from
  // `clipper` up to the area it scrolls in (`local`), then up to the window
  // (`seen`). Two boxes in one scrolling area are compared by `local`, so
  // that what lies out of view is compared too.
  interface Place {
    element: Element;
    local: Box;
    seen: Box;
    scroller: Element | null;
  }
  const placeOf = (element: Element, box: Box, clipper: Element | null): Place => {
    let local = box;
    let seen: Box | undefined;
    let scroller: Element | null = null;
    for (let above = clipper; above !== null; above = above.parentElement) {
      const style = getComputedStyle(above);
      const frame = above.getBoundingClientRect();
      const left = frame.left + above.clientLeft;
      const top = frame.top + above.clientTop;
      const x = clips(style.overflowX);
      const y = clips(style.overflowY);
      const cut: Box = {
        left: x ? left : -Infinity,
        right: x ? left + above.clientWidth : Infinity,
        top: y ? top : -Infinity,
        bottom: y ? top + above.clientHeight : Infinity,
      };
      if (seen === undefined && scrolls(style)) {
        scroller = above;
        seen = meet(local, cut);
      } else if (seen === undefined) local = meet(local, cut);
      else seen = meet(seen, cut);
    }
    return { element, local, seen: seen ?? local, scroller };
  };

  function boxFaults(): string[] {
    const shown = [...document.querySelectorAll("#app *")].filter((element) => {
      if (element instanceof SVGElement && element.localName !== "svg") return false;
      const rect = element.getBoundingClientRect();
      return rect.width > 0 && rect.height > 0 && getComputedStyle(element).visibility !== "hidden";
    });
    const faults: string[] = [];
    const view = windowBox();

    for (const element of shown) {
      const box = boxOf(element.getBoundingClientRect());
      if (box.left < view.left - slack || box.right > view.right + slack) {
        const span = `${Math.round(box.left)} to ${Math.round(box.right)} of ${view.right}`;
        faults.push(`${name(element)} runs off the window (${span})`);
      }
      const card = element.parentElement?.closest(".card");
      const cardBox = card && boxOf(card.getBoundingClientRect());
      if (cardBox && (box.left < cardBox.left - slack || box.right > cardBox.right + slack)) {
        faults.push(`${name(element)} is wider than its card`);
      }
      // Form fields scroll their own text. An ellipsis is a cut that shows
      // itself, but it has to leave a few letters to read.
      const style = getComputedStyle(element);
      const cut = clips(style.overflowX) && element.scrollWidth > element.clientWidth + 1;
      if (cut && style.textOverflow === "ellipsis") {
        if (element.clientWidth < 4 * parseFloat(style.fontSize)) {
          faults.push(`${name(element)} is cut to a few letters (${element.clientWidth} px)`);
        }
      } else if (cut && !element.matches("input, select, textarea")) {
        const span = `${element.scrollWidth} in ${element.clientWidth}`;
        faults.push(`${name(element)} cuts off what it holds sideways (${span})`);
      }
    }

    const controls = shown
      .filter((element) => element.matches("button, input, select, textarea, a[href], [tabindex]"))
      .map((element) => placeOf(element, boxOf(element.getBoundingClientRect()), element.parentElement));
    for (const { element, local } of controls) {
      if (!within(boxOf(element.getBoundingClientRect()), local, slack)) faults.push(`${name(element)} is clipped`);
    }

    // Text counts by the boxes of its lines, which may spill out of its element.
    const texts: Place[] = [];
    const walker = document.createTreeWalker(document.getElementById("app")!, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
      const holder = node.parentElement;
      const shownText = holder?.checkVisibility({ visibilityProperty: true }) && node.textContent?.trim();
      if (!holder || !shownText) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const lines = [...range.getClientRects()].filter((line) => line.width > 0);
      const em = parseFloat(getComputedStyle(holder).fontSize);
      if (lines.length > 1 && lines.every((line) => line.width < 1.6 * em)) {
        faults.push(`text of ${name(holder)} stands one letter a line`);
      }
      for (const line of lines) texts.push(placeOf(holder, boxOf(line), holder));
    }

    const clash = (a: Place, b: Place) =>
      a.scroller === b.scroller ? overlaps(a.local, b.local) : overlaps(a.seen, b.seen);
    controls.forEach((a, index) => {
      for (const b of controls.slice(index + 1)) {
        if (!a.element.contains(b.element) && !b.element.contains(a.element) && clash(a, b)) {
          faults.push(`${name(a.element)} and ${name(b.element)} overlap`);
        }
      }
      for (const text of texts) {
        if (!a.element.contains(text.element) && clash(a, text)) {
          faults.push(`text of ${name(text.element)} lies over ${name(a.element)}`);
        }
      }
    });
    return faults;
  }

  // Each Tab stop, its focus ring too, must be inside the window and inside
  // what every scrolling or clipping ancestor shows. Scrolling into view
  // lands on whole pixels: a pixel's slack.
  const walk = { seen: new Set<Element>(), faults: [] as string[], done: false };
  function checkStop(event: KeyboardEvent): void {
    if (event.key !== "Tab" || walk.done) return;
    const active = document.activeElement;
    if (active === null || active === document.body || walk.seen.has(active)) {
      walk.done = walk.seen.size > 0;
      return;
    }
    walk.seen.add(active);
    const style = getComputedStyle(active);
    const ring = style.outlineStyle === "none" ? 0 : parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
    const rect = active.getBoundingClientRect();
    const box = { left: rect.left - ring, right: rect.right + ring, top: rect.top - ring, bottom: rect.bottom + ring };
    const { seen } = placeOf(active, box, active.parentElement);
    if (!within(box, seen, 1) || !within(box, windowBox(), 1)) {
      walk.faults.push(`Tab stop ${name(active)} is out of sight when focused`);
    }
  }

  (window as unknown as { layoutProbe: Probe }).layoutProbe = {
    boxFaults,
    startTabWalk() {
      (document.activeElement as HTMLElement | null)?.blur();
      addEventListener("keyup", checkStop, true);
    },
    tabWalkDone: () => walk.done,
    endTabWalk() {
      removeEventListener("keyup", checkStop, true);
      return walk.faults;
    },
  };
}
