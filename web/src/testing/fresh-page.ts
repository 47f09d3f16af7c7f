// For the page's logic tests (happy-dom): the page's modules loaded afresh,
// as the script finds itself when it starts, inside the program with a
// stand-in shell or in a plain browser, over given stored preferences.
import { vi } from "vitest";

/**
 * Options for `vi.waitFor` on what a fresh page does in the background: its
 * modules load afresh, which on a busy machine takes far longer than the
 * default second. A wait ends as soon as its check passes.
 */
export const patience = { timeout: 20_000 } as const;

export interface BridgeCall {
  readonly command: string;
  readonly args: Record<string, unknown> | undefined;
}

/** How the stand-in shell answers one command; a rejection is the command's failure. */
export type Answer = (command: string, args: Record<string, unknown> | undefined) => Promise<unknown>;

export interface PageOptions {
  /** Without an answer the page runs as in a plain browser. */
  readonly answer?: Answer;
  /** The text stored under the preferences key, if any. */
  readonly stored?: string;
  /** What the program found of the page's storage at start-up; unsaid unless given. */
  readonly storageWritable?: boolean;
}

// The listeners that a page adds to the window and the document, so that the
// next fresh page starts without the last one's.
const added: [EventTarget, string, EventListenerOrEventListenerObject, unknown][] = [];
for (const target of [window, document]) {
  const add = target.addEventListener.bind(target);
  target.addEventListener = (type: string, listener: EventListenerOrEventListenerObject, options?: unknown) => {
    added.push([target, type, listener, options]);
    add(type, listener, options as AddEventListenerOptions);
  };
}

// The state of the page loaded last. An earlier page's pending work would
// still render it, into the new page's root, which it finds by the same id.
let earlierState: { pointerDown: boolean } | undefined;

export async function freshPage({ answer, stored, storageWritable }: PageOptions = {}) {
  for (const [target, type, listener, options] of added.splice(0)) {
    target.removeEventListener(type, listener, options as EventListenerOptions);
  }
  // A pressed pointer holds every later render of that page back for good.
  if (earlierState !== undefined) earlierState.pointerDown = true;
  vi.resetModules();
  localStorage.clear();
  if (stored !== undefined) localStorage.setItem("tovik.prefs.v1", stored);
  const root = document.createElement("div");
  root.id = "app";
  document.body.replaceChildren(root);
  const calls: BridgeCall[] = [];
  if (answer === undefined) {
    delete window.__TOVIK_BRIDGE__;
  } else {
    window.__TOVIK_BRIDGE__ = {
      invoke(command, args) {
        calls.push({ command, args });
        return answer(command, args);
      },
      ...(storageWritable === undefined ? {} : { storageWritable }),
    };
  }
  const [state, prefs, flows, start, demo, cloud] = await Promise.all([
    import("../app/state"),
    import("../prefs"),
    import("../flows"),
    import("../app/start"),
    import("../backends/demo"),
    import("../backends/cloud"),
  ]);
  earlierState = state.state;
  return { calls, root, ...state, ...prefs, ...flows, ...start, ...demo, ...cloud };
}

export type Page = Awaited<ReturnType<typeof freshPage>>;

/** The texts of the elements of `selector` on show. */
export function texts(selector: string): string[] {
  return [...document.querySelectorAll(selector)].map((element) => element.textContent ?? "");
}
