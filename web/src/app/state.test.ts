// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { freshPage, texts, type Page } from "../testing/fresh-page";

let page: Page;
let builds: number;

beforeEach(async () => {
  vi.useFakeTimers();
  page = await freshPage();
  builds = 0;
  // A main screen that counts its builds and scrolls.
  page.registerView("main", () => {
    builds += 1;
    const content = document.createElement("div");
    content.className = "content";
    const screen = document.createElement("div");
    screen.className = "screen";
    screen.append(content);
    return screen;
  });
  page.state.screen = "main";
});
afterEach(() => vi.useRealTimers());

describe("render", () => {
  it("shows the screen, then the bottom bar; any unregistered screen is a spinner", () => {
    page.render();
    expect([...page.root.children].map((child) => child.className)).toEqual(["screen", "toast-placeholder"]);
    page.state.screen = "loading";
    page.render();
    expect(page.root.querySelector(".center > .spinner")).not.toBeNull();
  });

  it("waits while a pointer is pressed and renders once after its release", () => {
    page.state.pointerDown = true;
    page.render();
    page.render();
    expect(builds).toBe(0);
    page.pointerReleased();
    // The release's own click comes first.
    expect(builds).toBe(0);
    vi.advanceTimersByTime(0);
    expect(builds).toBe(1);
    page.pointerReleased();
    vi.advanceTimersByTime(0);
    expect(builds).toBe(1);
  });

  it("renders no second time when the release's click has rendered", () => {
    page.state.pointerDown = true;
    page.render();
    page.pointerReleased();
    page.render();
    vi.advanceTimersByTime(0);
    expect(builds).toBe(1);
  });

  it("carries the content's scroll offset over to the main screen only", () => {
    page.render();
    page.root.querySelector(".content")!.scrollTop = 120;
    page.render();
    expect(page.root.querySelector(".content")!.scrollTop).toBe(120);
    page.registerView("settings", () => {
      const content = document.createElement("div");
      content.className = "content";
      return content;
    });
    page.state.screen = "settings";
    page.render();
    expect(page.root.querySelector(".content")!.scrollTop).toBe(0);
    page.root.querySelector(".content")!.scrollTop = 40;
    page.state.screen = "main";
    page.render();
    expect(page.root.querySelector(".content")!.scrollTop).toBe(40);
  });
});

describe("showToast", () => {
  it.each([
    ["error", undefined, 6000],
    ["info", undefined, 2500],
    ["info", 1500, 1500],
  ] as const)("shows a %s toast for %s ms (%i)", (kind, given, lasts) => {
    page.showToast("Hello", kind, given);
    expect(texts(`.toast.${kind}`)).toEqual(["Hello"]);
    vi.advanceTimersByTime(lasts - 1);
    expect(texts(".toast")).toEqual(["Hello"]);
    vi.advanceTimersByTime(1);
    expect(texts(".toast")).toEqual([]);
    expect(page.root.querySelector(".toast-placeholder")).not.toBeNull();
  });

  it("replaces the toast on show, and the old one's timer leaves the new one, even with the same text", () => {
    page.showToast("Same", "info");
    vi.advanceTimersByTime(2000);
    page.showToast("Same", "info");
    vi.advanceTimersByTime(1000);
    expect(texts(".toast")).toEqual(["Same"]);
    vi.advanceTimersByTime(1500);
    expect(texts(".toast")).toEqual([]);
  });
});

describe("the confirmation bar", () => {
  it("shows instead of the toast; Cancel closes it, and the toast has run out meanwhile", () => {
    const go = vi.fn();
    page.showToast("Sent", "info");
    page.askConfirmation("Unlock Front Door?", go);
    expect(page.root.querySelector(".toast.confirm > span")?.textContent).toBe("Unlock Front Door?");
    expect(texts(".toast.confirm .pair .btn.small")).toEqual(["Cancel", "Yes"]);
    expect(page.root.querySelector(".btn.small.danger")?.textContent).toBe("Yes");
    vi.advanceTimersByTime(3000);
    page.root.querySelector<HTMLButtonElement>(".btn.small:not(.danger)")!.click();
    expect(go).not.toHaveBeenCalled();
    expect(page.state.confirm).toBeUndefined();
    expect(page.root.querySelector(".toast-placeholder")).not.toBeNull();
  });

  it("runs the action on Yes and does nothing else", () => {
    const go = vi.fn();
    page.askConfirmation("Open Garage?", go);
    page.root.querySelector<HTMLButtonElement>(".btn.danger")!.click();
    expect(go).toHaveBeenCalledOnce();
    expect(page.state.confirm).toBeDefined();
  });
});

describe("screenHeader", () => {
  const header = (back?: () => void) => page.screenHeader("Title", [document.createElement("button")], back);

  it("holds the back button, the title, the spacer and the actions in order", () => {
    const back = vi.fn();
    const element = header(back);
    expect(element.tagName).toBe("HEADER");
    expect([...element.children].map((child) => child.tagName + "." + child.className)).toEqual([
      "BUTTON.icon-btn",
      "H1.",
      "DIV.spacer",
      "BUTTON.",
    ]);
    expect(element.querySelector(".icon-btn")?.getAttribute("aria-label")).toBe("Back");
    element.querySelector<HTMLButtonElement>(".icon-btn")!.click();
    expect(back).toHaveBeenCalledOnce();
  });

  it("shows the demo badge with the demo backend, except on the setup screen", () => {
    expect(header().querySelector(".badge")).toBeNull();
    page.setBackend(new page.DemoBackend());
    expect(header().querySelector(".badge")?.textContent).toBe("Demo");
    page.state.screen = "setup";
    expect(header().querySelector(".badge")).toBeNull();
  });
});
