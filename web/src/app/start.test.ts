// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { freshPage, patience, texts, type Answer, type Page } from "../testing/fresh-page";

// The stand-in shell: fixed answers by command, a small account behind
// "api_request" that answers after 100 ms, unable to reach the paths in
// `unreachable`.
function shell(answers: Record<string, unknown> = {}, unreachable: ReadonlySet<string> = new Set()): Answer {
  const all: Record<string, unknown> = {
    system_language: "en-US",
    has_credentials: true,
    ...answers,
  };
  return async (command, args) => {
    if (command === "api_request") {
      await new Promise((resolve) => setTimeout(resolve, 100));
      if (unreachable.has(String(args?.path))) throw { code: null, kind: "network", message: "down" };
      if (args?.path === "/devices") {
        return { deviceList: [{ deviceId: "B1", deviceName: "Desk Lamp", deviceType: "Color Bulb" }] };
      }
      if (args?.path === "/scenes") return [];
      return { power: "on" };
    }
    const answer = Object.hasOwn(all, command) ? all[command] : null;
    if (answer instanceof Error) throw answer;
    return answer;
  };
}

let page: Page;

async function startPage(options: Parameters<typeof freshPage>[0] = {}): Promise<void> {
  page = await freshPage(options);
  const { mainView } = await import("../views/main");
  page.registerView("main", mainView);
  await page.startApp();
}

const commands = () => page.calls.map((call) => call.command);

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(document, "hasFocus").mockReturnValue(true);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("startApp", () => {
  it("in a plain browser shows the demo, whatever is stored, and stores nothing yet", async () => {
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    await startPage({ stored: '{"demo":false}' });
    expect(page.backend().isDemo).toBe(true);
    expect(page.state.screen).toBe("main");
    expect(page.prefs.demo).toBe(true);
    expect(localStorage.getItem(page.prefsKey)).toBe('{"demo":false}');
    expect(document.querySelector(".badge")?.textContent).toBe("Demo");
    await vi.advanceTimersByTimeAsync(250);
    expect(texts(".name")).toContain("Desk Lamp");
    await vi.advanceTimersByTimeAsync(60_000);
    expect(page.calls).toEqual([]);
  });

  it("in the program asks the language, relabels the tray, checks the credentials, then loads", async () => {
    await startPage({ answer: shell({ system_language: "ja_JP.UTF-8" }) });
    expect(document.documentElement.lang).toBe("ja");
    expect(page.calls.slice(0, 3)).toEqual([
      { command: "system_language", args: {} },
      { command: "label_tray", args: { quit: "Tovikを終了", open: "Tovikを開く" } },
      { command: "has_credentials", args: {} },
    ]);
    expect(page.backend().isDemo).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    expect(page.calls.slice(3).map((call) => call.args?.path)).toEqual(["/devices", "/scenes", "/devices/B1/status"]);
    expect(page.state.statuses.get("B1")).toEqual({ power: "on" });
  });

  it.each([
    ["a language answer that is not text", { system_language: 42 }],
    ["a failed language answer", { system_language: new Error("no") }],
  ])("speaks the web view's language after %s", async (_, answers) => {
    await startPage({ answer: shell(answers) });
    expect(document.documentElement.lang).toBe("en");
    expect(page.state.screen).toBe("main");
  });

  it("shows the cached list at once, then the loaded one", async () => {
    const cache = { devices: [{ id: "OLD", name: "Old Lamp", kind: "physical", type: "Color Bulb" }], scenes: [], at: 1 };
    await startPage({ answer: shell(), stored: JSON.stringify({ cache }) });
    expect(texts(".name")).toEqual(["Old Lamp"]);
    await vi.advanceTimersByTimeAsync(100);
    expect(texts(".name")).toEqual(["Desk Lamp"]);
  });

  it.each([
    ["no credentials", { has_credentials: false }],
    ["a failed credentials check", { has_credentials: new Error("keyring") }],
  ])("shows the setup screen after %s, without a message", async (_, answers) => {
    await startPage({ answer: shell(answers) });
    expect(page.state.screen).toBe("setup");
    expect(texts(".toast")).toEqual([]);
    await vi.advanceTimersByTimeAsync(0);
    expect(commands()).not.toContain("api_request");
  });

  it("with the demo stored starts it without asking for credentials", async () => {
    await startPage({ answer: shell(), stored: '{"demo":true}' });
    expect(page.backend().isDemo).toBe(true);
    expect(commands()).toEqual(["system_language", "label_tray"]);
  });

  it("still shows a screen and answers Escape when start-up throws", async () => {
    vi.doMock("./language", () => ({
      applyLanguage: () => {
        throw new Error("broken");
      },
    }));
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    try {
      await startPage({ answer: shell() });
    } finally {
      vi.doUnmock("./language");
    }
    expect(page.state.screen).toBe("setup");
    expect(page.root.children).toHaveLength(2);
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    await vi.waitFor(() => expect(commands()).toContain("window|hide"), patience);
  });
});

describe("storage the program cannot write", () => {
  const told = () => texts(".toast.error").filter((text) => text === "Couldn't save your settings on this computer.");

  it("is told once, when the popup first opens", async () => {
    vi.mocked(document.hasFocus).mockReturnValue(false);
    await startPage({ answer: shell(), storageWritable: false });
    await vi.advanceTimersByTimeAsync(200);
    expect(told()).toEqual([]);
    window.dispatchEvent(new Event("focus"));
    expect(told()).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(6000);
    expect(told()).toEqual([]);
    window.dispatchEvent(new Event("blur"));
    window.dispatchEvent(new Event("focus"));
    await vi.advanceTimersByTimeAsync(200);
    expect(told()).toEqual([]);
  });

  it("is told at once when the popup is open as the page starts", async () => {
    await startPage({ answer: shell({ has_credentials: false }), storageWritable: false });
    expect(told()).toHaveLength(1);
  });

  it.each([
    ["storage the program can write", true],
    ["a program that does not say", undefined],
  ])("is not told with %s", async (_, storageWritable) => {
    await startPage({ answer: shell(), storageWritable });
    window.dispatchEvent(new Event("focus"));
    await vi.advanceTimersByTimeAsync(200);
    expect(told()).toEqual([]);
  });
});

describe("a keyring that cannot tell at start", () => {
  const locked = { code: null, kind: "keychain", message: "The system keyring is locked; unlock it and try again" };
  const silent = {
    code: null,
    kind: "keychain",
    message: "Could not search the system keyring: no answer within 5 seconds",
  };
  const lockedText =
    "Your system keyring is locked, so Tovik can't tell whether your keys are stored. Unlock it, then try again.";
  const cache = { devices: [{ id: "OLD", name: "Old Lamp", kind: "physical", type: "Color Bulb" }], scenes: [], at: 1 };

  // has_credentials answers in turn, each when the test settles it.
  let settle: ((answer: unknown) => void)[] = [];
  async function startWithKeyring(first: unknown, answers: Record<string, unknown> = {}): Promise<void> {
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15");
    settle = [];
    const others = shell(answers);
    page = await freshPage({
      stored: JSON.stringify({ cache }),
      answer: (command, args) => {
        if (command !== "has_credentials") return others(command, args);
        return new Promise((resolve, reject) =>
          settle.push((answer) => (answer instanceof Object ? reject(answer) : resolve(answer))),
        );
      },
    });
    const [{ mainView }, { setupView }] = await Promise.all([import("../views/main"), import("../views/setup")]);
    page.registerView("main", mainView);
    page.registerView("setup", setupView);
    const started = page.startApp();
    await vi.waitFor(() => expect(settle).toHaveLength(1), patience);
    settle[0](first);
    await started;
  }
  const notice = () => texts(".content > .stack:first-child .error");
  const retry = () => document.querySelector<HTMLButtonElement>(".content > .stack:first-child button")!;

  it.each([
    ["locked", locked, lockedText],
    [
      "not answering",
      silent,
      "Tovik couldn't read your system keyring, so it can't tell whether your keys are stored. Make sure it's running and unlocked, then try again.",
    ],
  ])("when it is %s, shows the setup screen saying so above the boxes", async (_, failure, says) => {
    await startWithKeyring(failure);
    expect(page.state.screen).toBe("setup");
    expect(notice()).toEqual([says]);
    expect(retry().textContent).toBe("Retry");
    expect(document.querySelector(".content > .stack:first-child ~ .stack input[name=token]")).not.toBeNull();
    expect(texts(".toast")).toEqual([]);
    await vi.advanceTimersByTimeAsync(0);
    expect(commands()).not.toContain("api_request");
  });

  it("says so in the user's language", async () => {
    await startWithKeyring(locked, { system_language: "ja_JP.UTF-8" });
    expect(notice()).toEqual([
      "システムのキーリングがロックされているため、キーが保存されているか分かりません。ロックを解除してから、もう一度お試しください。",
    ]);
  });

  it("Retry asks again: the message stays while the keyring still cannot tell, then the account shows and loads", async () => {
    await startWithKeyring(locked);
    retry().click();
    expect(retry().disabled).toBe(true);
    settle[1](silent);
    await vi.advanceTimersByTimeAsync(0);
    expect(page.state.screen).toBe("setup");
    expect(notice()[0]).toMatch(/^Tovik couldn't read your system keyring/);
    expect(retry().disabled).toBe(false);
    retry().click();
    settle[2](true);
    await vi.advanceTimersByTimeAsync(0);
    expect(page.state.screen).toBe("main");
    expect(page.backend().isDemo).toBe(false);
    expect(texts(".name")).toEqual(["Old Lamp"]);
    await vi.advanceTimersByTimeAsync(200);
    expect(texts(".name")).toEqual(["Desk Lamp"]);
  });

  it("Retry that finds nothing stored shows the plain setup screen", async () => {
    await startWithKeyring(locked);
    retry().click();
    settle[1](false);
    await vi.advanceTimersByTimeAsync(0);
    expect(page.state.screen).toBe("setup");
    expect(notice()).toEqual([]);
    expect(document.querySelector("input[name=token]")).not.toBeNull();
  });
});

describe("the listeners", () => {
  it("warm the connection every 45 s only in the program, off the demo, with the focus", async () => {
    await startPage({ answer: shell({ has_credentials: false }) });
    const warmUps = () => commands().filter((command) => command === "warm_up").length;
    await vi.advanceTimersByTimeAsync(44_999);
    expect(warmUps()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(warmUps()).toBe(1);
    vi.mocked(document.hasFocus).mockReturnValue(false);
    await vi.advanceTimersByTimeAsync(45_000);
    expect(warmUps()).toBe(1);
    vi.mocked(document.hasFocus).mockReturnValue(true);
    page.setBackend(new page.DemoBackend());
    await vi.advanceTimersByTimeAsync(45_000);
    expect(warmUps()).toBe(1);
  });

  // Whether the page marked the press and the release of Escape handled: the
  // web view hands an unhandled key back to the window, hidden by then.
  const pressEscape = () =>
    ["keydown", "keyup"].map((type) => {
      const event = new KeyboardEvent(type, { key: "Escape", cancelable: true });
      document.dispatchEvent(event);
      return event.defaultPrevented;
    });

  it("Escape closes an open confirmation first, then hides the window, and keeps the key", async () => {
    await startPage({ answer: shell({ has_credentials: false }) });
    page.askConfirmation("Unlock Front Door?", () => undefined);
    expect(pressEscape()).toEqual([true, true]);
    await vi.advanceTimersByTimeAsync(0);
    expect(page.state.confirm).toBeUndefined();
    expect(commands()).not.toContain("window|hide");
    expect(pressEscape()).toEqual([true, true]);
    await vi.waitFor(
      () => expect(page.calls.at(-1)).toEqual({ command: "window|hide", args: { label: "main" } }),
      patience,
    );
  });

  it("in a plain browser leaves Escape to the browser when no confirmation is open", async () => {
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    await startPage();
    expect(pressEscape()).toEqual([false, false]);
  });

  it.each([
    ["its release", "pointerup"],
    ["a cancelled press", "pointercancel"],
    ["the window losing the focus", "blur"],
  ])("hold renders back while a pointer is pressed, until %s", async (_, event) => {
    await startPage({ answer: shell({ has_credentials: false }) });
    const before = page.root.firstElementChild;
    window.dispatchEvent(new Event("pointerdown"));
    page.render();
    page.render();
    expect(page.root.firstElementChild).toBe(before);
    window.dispatchEvent(new Event(event));
    await vi.advanceTimersByTimeAsync(0);
    expect(page.root.firstElementChild).not.toBe(before);
    const after = page.root.firstElementChild;
    window.dispatchEvent(new Event("pointerup"));
    await vi.advanceTimersByTimeAsync(0);
    expect(page.root.firstElementChild).toBe(after);
  });

  it("hold renders back while a select's list is open, until the window has the focus again", async () => {
    await startPage({ answer: shell({ has_credentials: false }) });
    const select = document.createElement("select");
    page.root.firstElementChild?.append(select);
    select.focus();
    const before = page.root.firstElementChild;
    // The list takes the keyboard: the select keeps the page's focus, the window loses its own.
    vi.mocked(document.hasFocus).mockReturnValue(false);
    window.dispatchEvent(new Event("blur"));
    page.render();
    await vi.advanceTimersByTimeAsync(0);
    expect(page.root.firstElementChild).toBe(before);
    expect(select.isConnected).toBe(true);
    vi.mocked(document.hasFocus).mockReturnValue(true);
    window.dispatchEvent(new Event("focus"));
    await vi.advanceTimersByTimeAsync(0);
    expect(page.root.firstElementChild).not.toBe(before);
  });

  it("render at once on a choice from a select's list, though the window has not the focus back", async () => {
    await startPage({ answer: shell({ has_credentials: false }) });
    const select = document.createElement("select");
    select.addEventListener("change", () => page.render());
    page.root.firstElementChild?.append(select);
    select.focus();
    const before = page.root.firstElementChild;
    vi.mocked(document.hasFocus).mockReturnValue(false);
    select.dispatchEvent(new Event("change", { bubbles: true }));
    expect(page.root.firstElementChild).not.toBe(before);
  });

  // The popup hidden, then shown again: the web view blurs, then gains the focus.
  const reopen = () => {
    window.dispatchEvent(new Event("blur"));
    window.dispatchEvent(new Event("focus"));
  };
  const reads = () => page.calls.filter((call) => String(call.args?.path).endsWith("/status")).length;

  it("re-read stale statuses when the window gains the focus on the main screen", async () => {
    await startPage({ answer: shell() });
    await vi.advanceTimersByTimeAsync(200);
    expect(reads()).toBe(1);
    await vi.advanceTimersByTimeAsync(10_000);
    reopen();
    await vi.advanceTimersByTimeAsync(200);
    expect(reads()).toBe(1);
    await vi.advanceTimersByTimeAsync(11_000);
    reopen();
    expect(reads()).toBe(2);
  });

  it("count the focus events of one gain of the focus as one", async () => {
    // Every read fails, so the status stays stale.
    await startPage({ answer: shell({}, new Set(["/devices/B1/status"])) });
    await vi.advanceTimersByTimeAsync(200);
    expect(reads()).toBe(1);
    reopen();
    for (let more = 0; more < 2; more++) {
      await vi.advanceTimersByTimeAsync(200);
      window.dispatchEvent(new Event("focus"));
    }
    await vi.advanceTimersByTimeAsync(200);
    expect(reads()).toBe(2);
    reopen();
    expect(reads()).toBe(3);
  });

  it("load the list again when the window gains the focus after a failed first load", async () => {
    const unreachable = new Set(["/devices"]);
    await startPage({ answer: shell({}, unreachable) });
    await vi.advanceTimersByTimeAsync(200);
    expect(texts(".content .error")).toEqual(["Can't reach SwitchBot. Check your internet connection."]);
    expect(texts(".toast")).toEqual([]);
    unreachable.delete("/devices");
    reopen();
    expect(document.querySelector(".content .spinner")).not.toBeNull();
    await vi.advanceTimersByTimeAsync(200);
    expect(texts(".name")).toEqual(["Desk Lamp"]);
    const loads = page.calls.filter((call) => call.args?.path === "/devices");
    expect(loads).toHaveLength(2);
  });
});
