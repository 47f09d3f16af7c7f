// The test page of the end-to-end tests: it tries what the page may and may
// not do, and reports each outcome through the probe's "report" command.
const bridge = window.__TOVIK_BRIDGE__;
const report = (line) => bridge.invoke("report", { line });
const describe = (error) => {
  if (typeof error === "string") return `text ${error}`;
  if (error instanceof Error) return `error ${error.message}`;
  return `object ${JSON.stringify(error)}`;
};
const outcome = async (promise) => {
  try {
    return `resolved ${JSON.stringify(await promise)}`;
  } catch (error) {
    return `rejected ${describe(error)}`;
  }
};

const violations = [];
document.addEventListener("securitypolicyviolation", (event) => violations.push(event.violatedDirective));

async function main() {
  const runs = Number(localStorage.getItem("probe.runs") ?? "0") + 1;
  localStorage.setItem("probe.runs", String(runs));
  await report(`runs ${runs}`);

  const { port } = await bridge.invoke("probe_config");
  const handler = window.webkit.messageHandlers.tovik;
  await report(`keyless ${await outcome(handler.postMessage({ command: "system_language", args: {} }))}`);
  await report(`wrong-key ${await outcome(handler.postMessage({ key: "0".repeat(32), command: "system_language" }))}`);
  await report(`language ${await outcome(bridge.invoke("system_language"))}`);
  await report(`unknown ${await outcome(bridge.invoke("no_such_command"))}`);
  await report(`show ${await outcome(bridge.invoke("window|show", { label: "main" }))}`);
  await report(`open-file ${await outcome(bridge.invoke("opener|open_url", { url: "file:///etc/passwd" }))}`);
  await report(`bad-args ${await outcome(bridge.invoke("label_tray", { quit: 5 }))}`);

  await report(`fetch ${await outcome(fetch(`http://127.0.0.1:${port}/data`).then((r) => r.status))}`);
  await report(`own-origin ${await outcome(fetch("/index.html").then((r) => r.status))}`);
  const script = document.createElement("script");
  const loaded = new Promise((resolve) => {
    script.onload = () => resolve("loaded");
    script.onerror = () => resolve("refused");
  });
  script.src = `http://127.0.0.1:${port}/foreign.js`;
  document.head.append(script);
  await report(`foreign-script ${await loaded}`);
  await report(`violations ${[...new Set(violations)].sort().join(",")}`);

  await report(`label ${await outcome(bridge.invoke("label_tray", { open: "Open", quit: `Quit probe ${runs}` }))}`);
  // Both reach the link opener; the test's stand-in browser records them.
  // The link covers the whole window, so that the test's click lands on it.
  await report(`opener ${await outcome(bridge.invoke("opener|open_url", { url: "https://tovik-test.invalid/bridge" }))}`);
  const link = document.createElement("a");
  link.href = "https://tovik-test.invalid/new-window";
  link.target = "_blank";
  link.textContent = "new window";
  link.style.cssText = "position:fixed;inset:0;display:block";
  document.body.append(link);

  await report("ready");
  // The test restarts the program once; the second run ends itself.
  if (runs === 2) await report(`quit ${await outcome(bridge.invoke("quit_app"))}`);
}

main().catch((error) => report(`failed ${describe(error)}`));
