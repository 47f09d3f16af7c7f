// A burst of requests that sign, connect and reach the keyring, and then the
// end of the program while they are in flight: on odd runs through quit_app
// after a delay that differs from run to run (0 to 40 ms), on even runs
// through the tray menu, which the test chooses as soon as it reads the
// report. The run counter in local storage shows that the page's storage
// outlives so quick an end.
const bridge = window.__TOVIK_BRIDGE__;
const ignore = () => {};
const run = Number(localStorage.getItem("burst.runs") ?? "0") + 1;
localStorage.setItem("burst.runs", String(run));
for (let i = 0; i < 6; i += 1) {
  bridge.invoke("save_credentials", { token: `token-${i}`, secret: `secret-${i}` }).catch(ignore);
  bridge.invoke("api_request", { method: "GET", path: "/devices" }).catch(ignore);
  bridge.invoke("warm_up").catch(ignore);
}
await bridge.invoke("report", { line: `burst ${run}` });
if (run % 2 === 1) setTimeout(() => bridge.invoke("quit_app").catch(ignore), (run * 7) % 41);
