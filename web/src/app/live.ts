// What a screen reader hears of the page's messages: toasts, error lines, the
// scan's progress. A render rebuilds the whole screen, and a live region
// rebuilt with its text already in it is heard once, never, or at every
// render, depending on the reader. So the page has two regions of its own,
// one polite and one assertive, made once and never replaced by a render.
// Views only mark their message elements; after each render the regions take
// what is marked: a message new since the last render is added, and so heard;
// one still on show stays as it was, unheard again; one gone is removed.
import { buildElement } from "../dom";

export type Politeness = "polite" | "assertive";

// What makes a marked message new, when not its text: a toast shown again
// with the same text is a new message.
const occasions = new WeakMap<Element, unknown>();

/** Marks `element` as a message to be heard; `occasion` tells one showing of it from the next (by default its text). */
export function liveMessage<T extends HTMLElement>(element: T, politeness: Politeness, occasion?: unknown): T {
  element.dataset.live = politeness;
  if (occasion !== undefined) occasions.set(element, occasion);
  return element;
}

interface Region {
  readonly element: HTMLElement;
  /** The messages in it, by occasion. */
  readonly lines: Map<unknown, HTMLElement>;
}

let regions: Record<Politeness, Region> | undefined;

/** The two regions, made at the first call; start-up calls it before the first message. */
export function liveRegions(): Record<Politeness, Region> {
  if (regions === undefined) {
    // Each line is read as it is added, not the whole region again.
    const region = (role: string): Region => ({
      element: buildElement("div", { class: "live", role, "aria-atomic": "false" }),
      lines: new Map(),
    });
    regions = { polite: region("status"), assertive: region("alert") };
    document.body.append(regions.polite.element, regions.assertive.element);
  }
  return regions;
}

/** Brings the regions in line with the messages marked in `root`. */
export function announceMessages(root: Element): void {
  for (const [politeness, region] of Object.entries(liveRegions()) as [Politeness, Region][]) {
    const marked = new Map<unknown, string>();
    for (const element of root.querySelectorAll(`[data-live=${politeness}]`)) {
      const text = element.textContent?.trim() ?? "";
      if (text !== "") marked.set(occasions.get(element) ?? text, text);
    }
    for (const [occasion, line] of region.lines) {
      if (marked.has(occasion)) continue;
      line.remove();
      region.lines.delete(occasion);
    }
    for (const [occasion, text] of marked) {
      if (region.lines.has(occasion)) continue;
      const line = buildElement("div", {}, text);
      region.element.append(line);
      region.lines.set(occasion, line);
    }
  }
}
