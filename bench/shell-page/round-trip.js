// Runs after the page's own module: once the page's own start-up requests
// are over, it measures in blocks, each when the benchmark asks for it
// through "probe_step" (a line "ROUNDS"): it sends the same "api_request"
// ROUNDS times, one at a time, each timed from the call to its answer in the
// page, and reports the times in microseconds: "report round-trip [..]", or
// "report round-trip-failed WHY".
const bridge = window.__TOVIK_BRIDGE__;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const request = { method: "GET", path: "/devices", body: null };

async function block(rounds) {
  const times = [];
  for (let round = 0; round < rounds; round += 1) {
    const start = performance.now();
    await bridge.invoke("api_request", request);
    times.push((performance.now() - start) * 1000);
  }
  return times;
}

async function measure() {
  await pause(3000);
  for (;;) {
    const { line } = await bridge.invoke("probe_step");
    const times = await block(Number(line));
    await bridge.invoke("report", { line: `round-trip ${JSON.stringify(times)}` });
  }
}

measure().catch((error) => bridge.invoke("report", { line: `round-trip-failed ${JSON.stringify(error)}` }));
