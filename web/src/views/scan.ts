// The custom-button scan's box: in the main view the offer to scan, and in
// both views the progress of a running scan and the result of the last one.
import { liveMessage } from "../app/live";
import { render, state, type ScanState } from "../app/state";
import { errorText } from "../backends/errors";
import { buildElement, type Child } from "../dom";
import { translate, translatePlural } from "../i18n";
import { prefs, savePrefs } from "../prefs";
import { scanCustomButtons, stopScan } from "../scan";

/** The box for the settings view or the main view; none when there is nothing to show. */
export function scanBox(inSettings: boolean): HTMLElement | undefined {
  const scan = state.scan;
  if (scan?.running) return progressBox(scan);
  if (scan !== undefined) return inSettings ? settingsResult(scan) : mainResult(scan);
  if (!inSettings && state.scanPrompt) return offer();
  return undefined;
}

type Running = Extract<ScanState, { running: true }>;
type Finished = Extract<ScanState, { running: false }>;

/** A box of stacked lines: a hint, then the rest. */
function stackedBox(hint: HTMLElement, ...rest: Child[]): HTMLElement {
  return buildElement("div", { class: "scan-box stack tight" }, hint, rest);
}

const hint = (text: string) => buildElement("p", { class: "hint" }, text);

function progressBox(scan: Running): HTMLElement {
  const done = Math.max(scan.remote - 1, 0);
  return stackedBox(
    liveMessage(
      hint(
        translate("Looking for custom buttons on {name} ({i} of {total})…", {
          name: scan.current,
          i: scan.remote,
          total: scan.remotes,
        }),
      ),
      "polite",
    ),
    buildElement("progress", {
      max: scan.remotes,
      value: done,
      "aria-label": translate("Remotes scanned"),
      "aria-valuetext": translate("{n} of {total}", { n: done, total: scan.remotes }),
    }),
    // Asked to stop, the scan still waits for the press in flight.
    buildElement(
      "button",
      { class: "link", type: "button", disabled: scan.cancelled, onClick: () => void stopScan() },
      translate(scan.cancelled ? "Stopping…" : "Stop"),
    ),
  );
}

// A scan that had to stop early says why, beside what it had found.
function settingsResult(scan: Finished): HTMLElement {
  const heading =
    scan.found !== 0
      ? translatePlural(scan.found, "Found {n} button:", "Found {n} buttons:")
      : !scan.failure && translate("No custom buttons with common names found.");
  return buildElement(
    "div",
    { class: "scan-box stack tight" },
    scan.failure && liveMessage(buildElement("p", { class: "hint error" }, errorText(scan.failure)), "assertive"),
    heading && liveMessage(hint(heading), "polite"),
    scan.byRemote.map(hint),
  );
}

function mainResult(scan: Finished): HTMLElement {
  const summary =
    scan.found !== 0
      ? translatePlural(scan.found, "Found {n} custom button.", "Found {n} custom buttons.")
      : !scan.failure && translate("No custom buttons found.");
  const dismiss = () => {
    state.scan = undefined;
    render();
  };
  // Only the failure takes the error colour, not what was found before it.
  return buildElement(
    "div",
    { class: "scan-box row" },
    liveMessage(
      buildElement(
        "span",
        { class: "hint" },
        summary,
        scan.failure && [summary && " ", buildElement("span", { class: "error" }, errorText(scan.failure))],
      ),
      scan.failure ? "assertive" : "polite",
    ),
    buildElement("button", { class: "link", type: "button", onClick: dismiss }, "OK"),
  );
}

function offer(): HTMLElement {
  const answer = () => {
    state.scanPrompt = false;
    prefs.buttonScanAsked = true;
    savePrefs();
  };
  return stackedBox(
    hint(
      translate(
        "Look for custom buttons you taught your remotes in the SwitchBot app? Any button found is pressed once, so it's best with your TV and other devices off.",
      ),
    ),
    buildElement(
      "div",
      { class: "pair" },
      buildElement(
        "button",
        {
          class: "btn small primary",
          type: "button",
          onClick: () => {
            answer();
            void scanCustomButtons();
          },
        },
        translate("Scan"),
      ),
      buildElement(
        "button",
        {
          class: "btn small",
          type: "button",
          onClick: () => {
            answer();
            render();
          },
        },
        translate("Not now"),
      ),
    ),
  );
}
