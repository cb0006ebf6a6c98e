// Stands in for navigator.getGamepads before the page's own scripts run: one standard
// gamepad that the test plugs in, moves and unplugs through window.testPad, with the
// events a browser sends when a pad comes and goes.
(() => {
  const state = {plugged: false, x: 0, y: 0, a: false, b: false};
  const button = (down) => ({pressed: down, touched: down, value: down ? 1 : 0});
  const snapshot = () => ({
    id: 'Test Pad (STANDARD GAMEPAD Vendor: 0000 Product: 0000)',
    index: 0,
    connected: true,
    mapping: 'standard',
    timestamp: performance.now(),
    axes: [state.x, state.y, 0, 0],
    buttons: [button(state.a), button(state.b), ...Array.from({length: 15}, () => button(false))],
  });
  Object.defineProperty(navigator, 'getGamepads', {
    value: () => [state.plugged ? snapshot() : null, null, null, null],
  });
  const tell = (type) => {
    const event = new Event(type);
    event.gamepad = snapshot();
    window.dispatchEvent(event);
  };
  window.testPad = {
    set(change) {
      Object.assign(state, change);
    },
    plug() {
      state.plugged = true;
      if (document.readyState !== 'loading') {
        tell('gamepadconnected');
      }
    },
    unplug() {
      state.plugged = false;
      tell('gamepaddisconnected');
    },
  };
})();
