// Runs after the page's own module: tells the benchmark that the page ran.
window.__TOVIK_BRIDGE__.invoke("report", { line: "page" });
