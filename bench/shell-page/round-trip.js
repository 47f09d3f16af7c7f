// Runs after the page's own module: once the page's own start-up requests
// are over, sends the same "api_request" one at a time, each timed from the
// call to its answer in the page, and reports the times in microseconds:
// "report round-trip [..]", or "report round-trip-failed WHY". The page's
// clock may be coarse, so the benchmark takes the mean over all of them.
const bridge = window.__TOVIK_BRIDGE__;
const rounds = 200;
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function measure() {
  await pause(3000);
  const times = [];
  for (let round = 0; round < rounds; round += 1) {
    const start = performance.now();
    await bridge.invoke("api_request", { method: "GET", path: "/devices", body: null });
    times.push((performance.now() - start) * 1000);
  }
  return times;
}

measure()
  .then((times) => bridge.invoke("report", { line: `round-trip ${JSON.stringify(times)}` }))
  .catch((error) => bridge.invoke("report", { line: `round-trip-failed ${JSON.stringify(error)}` }));
