// Runs before the page's own module: the page starts in its demo, with the
// 24 sample devices.
localStorage.setItem("tovik.prefs.v1", JSON.stringify({ demo: true }));
