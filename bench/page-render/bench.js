// In the page: full renders of the main view over synthetic accounts made of
// the demo's devices and statuses, side by side with building the very same
// DOM (elements, attributes, form states and listeners) by direct DOM calls
// from a plan taken of the view's own output. Each timing ends with a forced
// layout, which the view's render needs anyway to restore the scroll offset.
import "../../web/src/style.css";
import { registerView, render, setBackend, state } from "../../web/src/app/state";
import { DemoBackend } from "../../web/src/backends/demo";
import { demoDevices, demoScenes, demoStatuses } from "../../web/src/backends/demo-data";
import { mainView } from "../../web/src/views/main";

registerView("main", mainView);
setBackend(new DemoBackend());
state.screen = "main";
const app = document.getElementById("app");

// `size` devices in the demo's shapes, each with its sample status.
function useAccount(size) {
  state.statuses.clear();
  const devices = Array.from({ length: size }, (_, index) => {
    const sample = demoDevices[index % demoDevices.length];
    const device = { ...sample, id: `${sample.id}~${index}`, name: `${sample.name} ${index}` };
    const status = demoStatuses.get(sample.id);
    if (status !== undefined) state.statuses.set(device.id, structuredClone(status));
    return device;
  });
  state.list = { devices, scenes: demoScenes };
}

// The plan of a node: what a direct build needs to make it again.
const listened = new WeakMap();
function planOf(node) {
  if (node.nodeType === Node.TEXT_NODE) return node.data;
  const plan = {
    svg: node.namespaceURI === "http://www.w3.org/2000/svg",
    tag: node.localName,
    attributes: [...node.attributes].map((attribute) => [attribute.name, attribute.value]),
    children: [...node.childNodes].map(planOf),
    events: listened.get(node) ?? [],
    state: undefined,
  };
  // A checkbox's value is its attribute; other inputs keep theirs apart.
  if (node instanceof HTMLInputElement) plan.state = node.type === "checkbox" ? { checked: node.checked } : { value: node.value };
  if (node instanceof HTMLSelectElement) plan.state = { selectedIndex: node.selectedIndex };
  return plan;
}

// One render of the view, noting which elements it gives listeners.
function planOfView() {
  const add = EventTarget.prototype.addEventListener;
  EventTarget.prototype.addEventListener = function (type, ...rest) {
    listened.set(this, [...(listened.get(this) ?? []), type]);
    return add.call(this, type, ...rest);
  };
  try {
    render();
  } finally {
    EventTarget.prototype.addEventListener = add;
  }
  return [...app.childNodes].map(planOf);
}

const ignore = () => {};
function build(plan) {
  if (typeof plan === "string") return document.createTextNode(plan);
  const element = plan.svg
    ? document.createElementNS("http://www.w3.org/2000/svg", plan.tag)
    : document.createElement(plan.tag);
  for (const [name, value] of plan.attributes) element.setAttribute(name, value);
  for (const child of plan.children) element.appendChild(build(child));
  if (plan.state !== undefined) Object.assign(element, plan.state);
  for (const type of plan.events) element.addEventListener(type, ignore);
  return element;
}

// Tags, attributes, form states and texts, to show that both builds agree.
function shape(node) {
  if (node.nodeType === Node.TEXT_NODE) return JSON.stringify(node.data);
  const plan = planOf(node);
  return `<${plan.tag} ${JSON.stringify(plan.attributes)} ${JSON.stringify(plan.state)}>${[...node.childNodes]
    .map(shape)
    .join("")}</${plan.tag}>`;
}

const median = (times) => {
  const sorted = [...times].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Garbage of the last build is collected first (Chromium runs with
// --expose-gc), so that no timing pays for another's.
function timed(work) {
  globalThis.gc?.();
  const start = performance.now();
  work();
  return performance.now() - start;
}

window.runBenchmark = (size, rounds) => {
  useAccount(size);
  const plan = planOfView();
  const viewShape = [...app.childNodes].map(shape).join("");
  const direct = () => app.replaceChildren(...plan.map(build));
  direct();
  const directShape = [...app.childNodes].map(shape).join("");
  if (directShape !== viewShape) throw new Error(`the direct build of ${size} devices differs from the view`);
  const cards = app.querySelectorAll(".card").length;

  // Full renders through layout, and the screen's build alone, not inserted.
  const runs = {
    view: () => (render(), void document.body.offsetHeight),
    direct: () => (direct(), void document.body.offsetHeight),
    viewBuild: () => void mainView(),
    directBuild: () => void build(plan[0]),
  };
  const times = Object.fromEntries(Object.keys(runs).map((name) => [name, []]));
  // Alternating the order, so that neither always follows the other.
  for (let round = 0; round < rounds; round++) {
    const names = round % 2 === 0 ? Object.keys(runs) : Object.keys(runs).reverse();
    for (const name of names) times[name].push(timed(runs[name]));
  }
  return {
    cards,
    elements: app.querySelectorAll("*").length,
    ...Object.fromEntries(Object.entries(times).map(([name, list]) => [name, median(list)])),
  };
};
