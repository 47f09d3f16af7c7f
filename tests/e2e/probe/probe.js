// The test page of the whole-program tests: it runs one scenario, which the
// test names, and reports each outcome through the probe's "report" command
// as "NAME OUTCOME", then "ready".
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
const reportOutcome = async (name, promise) => report(`${name} ${await outcome(promise)}`);

const violations = [];
document.addEventListener("securitypolicyviolation", (event) => violations.push(event.violatedDirective));

// What the page may and may not do: the key, the permission set, the
// security policy, navigation, the link opener and the tray label.
async function bridgeScenario({ port }) {
  // Leaving the app's origin is refused: the page stays, and nothing connects.
  location.assign(`http://127.0.0.1:${port}/away`);
  // Messages of the injected script's shape (JSON text) but for the key.
  const handler = window.webkit.messageHandlers.tovik;
  const post = (message) => handler.postMessage(JSON.stringify(message));
  await reportOutcome("keyless", post({ command: "system_language", args: {} }));
  await reportOutcome("wrong-key", post({ key: "0".repeat(32), command: "system_language" }));
  await reportOutcome("language", bridge.invoke("system_language"));
  await reportOutcome("unknown", bridge.invoke("no_such_command"));
  await reportOutcome("show", bridge.invoke("window|show", { label: "main" }));
  await reportOutcome("open-file", bridge.invoke("opener|open_url", { url: "file:///etc/passwd" }));
  await reportOutcome("bad-args", bridge.invoke("label_tray", { quit: 5 }));
  // Nesting past the bridge's limit is refused before the native side reads
  // the message, with the key or without it.
  const deep = "[".repeat(60000) + "]".repeat(60000);
  await reportOutcome("deep-text", handler.postMessage(`{"command":"system_language","args":{"a":${deep}}}`));
  let body = [];
  for (let level = 0; level < 40; level += 1) body = [body];
  await reportOutcome("deep-body", bridge.invoke("api_request", { method: "POST", path: "/devices/a/commands", body }));

  await reportOutcome("fetch", fetch(`http://127.0.0.1:${port}/data`).then((r) => r.status));
  await reportOutcome("own-origin", fetch("/index.html").then((r) => r.status));
  const script = document.createElement("script");
  const loaded = new Promise((resolve) => {
    script.onload = () => resolve("loaded");
    script.onerror = () => resolve("refused");
  });
  script.src = `http://127.0.0.1:${port}/foreign.js`;
  document.head.append(script);
  await report(`foreign-script ${await loaded}`);
  await report(`violations ${[...new Set(violations)].sort().join(",")}`);

  await reportOutcome("label", bridge.invoke("label_tray", { open: "Open", quit: "Quit probe" }));
  // Both reach the link opener; the test's stand-in browser records them.
  // The link covers the whole window, so that the test's click lands on it.
  await reportOutcome("opener", bridge.invoke("opener|open_url", { url: "https://tovik-test.invalid/bridge" }));
  const link = document.createElement("a");
  link.href = "https://tovik-test.invalid/new-window";
  link.target = "_blank";
  link.textContent = "new window";
  link.style.cssText = "position:fixed;inset:0;display:block";
  document.body.append(link);
  await report(`origin ${location.origin}`);
}

// The commands that answer from a worker thread and those that answer on
// the event loop, in the order a first connection takes them, through the
// real bridge, keyring and substitute cloud.
async function commandsScenario({ token, secret }) {
  const devices = { method: "GET", path: "/devices" };
  await reportOutcome("has-before", bridge.invoke("has_credentials"));
  await reportOutcome("api-before", bridge.invoke("api_request", devices));
  await reportOutcome("save", bridge.invoke("save_credentials", { token, secret }));
  await reportOutcome("has-after", bridge.invoke("has_credentials"));
  await reportOutcome("api-after", bridge.invoke("api_request", devices));
  await reportOutcome("api-refused", bridge.invoke("api_request", { method: "DELETE", path: "/devices" }));
  await reportOutcome("warm-up", bridge.invoke("warm_up"));
  await reportOutcome("clear", bridge.invoke("clear_credentials"));
  await reportOutcome("has-cleared", bridge.invoke("has_credentials"));
}

// Counts its runs in local storage; the second run quits, so that its output
// may end before "ready".
async function storageScenario() {
  const runs = Number(localStorage.getItem("probe.runs") ?? "0") + 1;
  localStorage.setItem("probe.runs", String(runs));
  await report(`runs ${runs}`);
  if (runs === 2) await bridge.invoke("quit_app");
}

const scenarios = { bridge: bridgeScenario, commands: commandsScenario, storage: storageScenario };

async function main() {
  const config = await bridge.invoke("probe_config");
  const scenario = scenarios[config.scenario];
  if (scenario === undefined) throw new Error(`no scenario "${config.scenario}"`);
  await scenario(config);
  await report("ready");
}

main().catch((error) => report(`failed ${describe(error)}`));
