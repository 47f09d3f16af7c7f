// Added to the real page for the whole-program tests: takes steps from the
// test through the probe ("probe_step"), one at a time, and does them on the
// page's elements as a user's clicks and typing would. Each step is a JSON
// object: {"do": "click" | "fill" | "select" | "wait", "selector", "text"?,
// "value"?}. It first waits up to 20 s for an enabled element that matches
// the selector (and whose text is `text`, when given), then reports
// "done TEXT" with that element's text, or "failed WHY".
const bridge = window.__TOVIK_BRIDGE__;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function find(selector, text) {
  for (let tries = 0; tries < 200; tries += 1) {
    const element = [...document.querySelectorAll(selector)].find(
      (candidate) => !candidate.disabled && (text === undefined || candidate.textContent === text),
    );
    if (element !== undefined) return element;
    await pause(100);
  }
  throw new Error(`nothing matches ${selector}${text === undefined ? "" : ` with the text ${text}`}`);
}

// Sets a form field's value as typing or choosing would, with its events.
function enter(element, value, event) {
  element.value = value;
  element.dispatchEvent(new Event(event, { bubbles: true }));
}

const actions = {
  click: (element) => element.click(),
  fill: (element, step) => enter(element, step.value, "input"),
  select: (element, step) => enter(element, step.value, "change"),
  wait: () => undefined,
};

async function drive() {
  for (;;) {
    const { line } = await bridge.invoke("probe_step");
    let report;
    try {
      const step = JSON.parse(line);
      const element = await find(step.selector, step.text);
      actions[step.do](element, step);
      report = `done ${element.textContent}`;
    } catch (error) {
      report = `failed ${error.message}`;
    }
    await bridge.invoke("report", { line: report });
  }
}

void drive();
