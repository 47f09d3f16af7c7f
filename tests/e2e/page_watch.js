// Added to the real page for the whole-program tests: reports, through the
// probe's "report" command, the device names on show and the bottom bar's
// text each time either changes.
const bridge = window.__TOVIK_BRIDGE__;
const shown = new Map();

function report(kind, text) {
  if (shown.get(kind) === text) return;
  shown.set(kind, text);
  bridge.invoke("report", { line: `${kind} ${text}` });
}

function look() {
  const names = [...document.querySelectorAll(".card .name")].map((element) => element.textContent);
  report("names", names.join("|"));
  report("toast", document.querySelector(".toast")?.textContent ?? "");
}

new MutationObserver(look).observe(document.getElementById("app"), {
  childList: true,
  subtree: true,
  characterData: true,
});
look();
