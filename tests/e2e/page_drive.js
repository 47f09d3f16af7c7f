// Added to the real page for the whole-program test of the device cards:
// once every status is in, it reports what some cards show, then uses the
// cards one step after the other as a person would (the quick toggle, a
// slider, the lock with its confirmation, a remote's form) and reports each
// step, or the step it gave up on.
const bridge = window.__TOVIK_BRIDGE__;
const report = (line) => bridge.invoke("report", { line });

function waitFor(test, what) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const look = () => {
      const found = test();
      if (found) resolve(found);
      else if (Date.now() - started > 20000) reject(new Error(what));
      else setTimeout(look, 50);
    };
    look();
  });
}

function card(name) {
  return [...document.querySelectorAll(".card")].find((item) => item.querySelector(".name").firstChild.textContent === name);
}

async function openCard(name) {
  card(name).querySelector(".card-title").click();
  return waitFor(() => card(name)?.querySelector(".card-body") && card(name), `${name} opens`);
}

const idle = (name) => waitFor(() => !card(name).querySelector(":disabled"), `${name} is idle again`);

async function drive() {
  await waitFor(
    () => card("Desk Lamp")?.querySelector(".quick .switch") && !document.querySelector(".spinning"),
    "the list and its statuses",
  );
  for (const name of ["Bedroom Meter", "Front Door", "Soundbar", "Living Room TV"]) {
    report(`sub ${name}: ${card(name).querySelector(".sub").textContent}`);
  }

  card("Desk Lamp").querySelector(".quick .switch").click();
  await waitFor(() => card("Desk Lamp").querySelector(".quick .switch").checked, "the lamp shows on");
  report("step lamp on");

  const slider = (await openCard("Desk Lamp")).querySelector("input[type=range]");
  slider.value = "35";
  slider.dispatchEvent(new Event("input"));
  slider.dispatchEvent(new Event("change"));
  await waitFor(() => card("Desk Lamp").querySelector(".row-value").textContent === "35%", "the brightness shows");
  await idle("Desk Lamp");
  report("step brightness");

  card("Front Door").querySelector(".quick .switch").click();
  const question = await waitFor(() => document.querySelector(".toast.confirm span"), "the confirmation");
  report(`confirm ${question.textContent}`);
  document.querySelector(".toast.confirm .danger").click();
  await waitFor(() => !card("Front Door").querySelector(".quick .switch").checked, "the lock shows unlocked");
  report("step unlocked");

  const aircon = await openCard("Bedroom Aircon");
  aircon.querySelector(".form .btn.primary").click();
  const toast = await waitFor(() => document.querySelector(".toast.info"), "the sent toast");
  report(`toast ${toast.textContent}`);
  report("step done");
}

drive().catch((error) => report(`failed ${error.message}`));
