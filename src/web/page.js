// The page's half of the web view (the program's C++ half is src/web/*.cpp): the
// windows as positioned panels of the document, each control an element of its kind, the
// menus, the message boxes, and the platform services in the browser's own terms. Input
// goes to the program as one record at a time (web_event); while the program waits (a
// modal window, a message box, the clipboard) it is queued and the program takes it in
// order.
var VM = (function () {
  'use strict';
  var K = { Frame: 0, Label: 1, TextBox: 2, PictureBox: 3, ComboBox: 4, OptionButton: 5, CheckBox: 6, CommandButton: 7 };
  var E = {
    KeyDown: 1, KeyUp: 2, Pointer: 3, Focus: 4, Close: 5, Minimise: 6, Restore: 7, Type: 8, Edit: 9, Select: 10,
    ShowList: 11, Click: 12, MenuOpen: 13, MenuChoose: 14, MenuClosed: 15, SessionEnd: 16, AccessKey: 17,
    Picked: 18, ColoursChanged: 19, Placed: 20, DragStart: 21, DragEnd: 22, DragOver: 23, Drop: 24
  };
  var ROW = { Separator: 1, Checked: 2, Disabled: 4, Submenu: 8 };
  var KINDS = ['vm-frame', 'vm-label', 'vm-text', 'vm-picture', 'vm-combo', 'vm-option', 'vm-check', 'vm-button'];
  var BORDER = 4, TITLE = 19, MENUBAR = 20, TASKBAR = 28;
  var root = document.documentElement;

  var vm = {
    forms: {},      // id -> {el, client, menubar, flags, name, caption, minimised, visible, modal, lastFocus}
    controls: {},   // id -> {el, form, kind, input (text boxes), ...}
    queue: [],
    asleep: false,
    wake: null,
    running: false,
    clip: '',
    exited: false,
    replacing: false,
    active: null,   // the form id that has the keyboard
    modals: [],     // form ids and message boxes ('m' + n), last on top
    z: 10,
    applyingFocus: false,
    popups: [],     // open pop-up menus, by level: {el, rows, highlight}
    popupForm: -1, popupTop: -1,
    list: null,     // the open drop-down list of a combo box
    boxes: {},      // message boxes by id
    nextBox: 1,
    sys: [],
    capture: null,  // the control that has the pointer while a button is held
    bar: null,      // the menu bar marked from the keyboard: {form, index}
    altAlone: false
  };

  // ---- input to the program ----

  var slot = 0;
  function writeSlot(ev) {
    if (!slot) slot = Module._web_event_slot();
    HEAPF64[slot >> 3] = ev.x || 0;
    HEAPF64[(slot + 8) >> 3] = ev.y || 0;
    var i = (slot + 16) >> 2;
    HEAP32[i] = ev.type; HEAP32[i + 1] = ev.form === undefined ? -1 : ev.form;
    HEAP32[i + 2] = ev.control === undefined ? -1 : ev.control;
    HEAP32[i + 3] = ev.a || 0; HEAP32[i + 4] = ev.b || 0; HEAP32[i + 5] = ev.c || 0;
    if (typeof ev.text === 'string') {
      var n = ev.text.length, p = _malloc((n + 1) * 2);
      stringToUTF16(ev.text, p, (n + 1) * 2);
      HEAP32[i + 6] = p; HEAP32[i + 7] = n;
    } else {
      HEAP32[i + 6] = 0; HEAP32[i + 7] = 0;
    }
  }

  // Sends one input; its result (1: the key was used, 2: open the list), or null when
  // the program was waiting (the input is queued) or started to wait.
  function send(ev) {
    if (!vm.running || vm.exited) return null;
    if (vm.asleep) {
      vm.queue.push(ev);
      kick();
      return null;
    }
    writeSlot(ev);
    var r = Module._web_event();
    if (vm.asleep) return null;
    return r;
  }
  function kick() {
    if (!vm.wake) return;
    var w = vm.wake;
    vm.wake = null;
    setTimeout(function () { vm.asleep = false; w(); }, 0);
  }
  vm.waitForInput = function (wakeUp) {
    settleFocus();
    if (vm.queue.length) { wakeUp(); return; }
    vm.asleep = true;
    vm.wake = wakeUp;
  };
  vm.nextEvent = function () {
    if (!vm.queue.length) return false;
    writeSlot(vm.queue.shift());
    return true;
  };

  function shiftOf(ev) { return (ev.shiftKey ? 1 : 0) | (ev.ctrlKey ? 2 : 0) | (ev.altKey ? 4 : 0); }

  // ---- colours, faces, texts ----

  function css(c) {
    c = c >>> 0;
    var r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
    return '#' + ((r << 16) | (g << 8) | b).toString(16).padStart(6, '0');
  }

  // The system colours: the CSS keyword that means the same where there is one, resolved
  // on the page; none (-1): the program uses the classic scheme's value. (The keywords
  // CSS has deprecated stand for other ones now: ButtonShadow is ButtonBorder, ActiveCaption
  // is Canvas..., which would lose what the entry means; a button's shadow is not its
  // border, which chromium draws black.)
  var SYS_KEYWORDS = [
    null, null, null, null, 'Canvas', 'Canvas', 'ButtonBorder', 'CanvasText', 'CanvasText', null, null, null, null,
    'Highlight', 'HighlightText', 'ButtonFace', null, 'GrayText', 'ButtonText', null, null, null, null,
    null, null
  ];
  var CLASSIC = [
    0xC0C0C0, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xC0C0C0,
    0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000,
    0xC0C0C0, 0x000000, 0xE1FFFF
  ];
  function resolveSysColours() {
    var probe = document.createElement('div');
    probe.style.display = 'none';
    document.body.appendChild(probe);
    vm.sys = SYS_KEYWORDS.map(function (kw) {
      if (!kw || !(window.CSS && CSS.supports('color', kw))) return -1;
      probe.style.color = '';
      probe.style.color = kw;
      var m = /rgba?\((\d+),\s*(\d+),\s*(\d+)/.exec(getComputedStyle(probe).color);
      if (!m) return -1;
      return (+m[1]) | (+m[2] << 8) | (+m[3] << 16);
    });
    probe.remove();
    for (var n = 0; n < 25; ++n)
      root.style.setProperty('--vm-c' + n, css(vm.sys[n] >= 0 ? vm.sys[n] : CLASSIC[n]));
  }
  vm.sysColour = function (n) { return vm.sys[n] === undefined ? -1 : vm.sys[n]; };

  // A caption with its access key underlined ("&&" is an ampersand).
  function setCaption(el, text, mnemonic) {
    el.textContent = '';
    if (!mnemonic) { el.textContent = text; return; }
    var plain = '';
    for (var i = 0; i < text.length; ++i) {
      if (text[i] === '&' && i + 1 < text.length) {
        if (text[i + 1] === '&') { plain += '&'; ++i; continue; }
        if (plain) el.appendChild(document.createTextNode(plain));
        plain = '';
        var u = document.createElement('u');
        u.textContent = text[++i];
        el.appendChild(u);
        continue;
      }
      plain += text[i];
    }
    if (plain) el.appendChild(document.createTextNode(plain));
  }
  function accessKey(text) {
    for (var i = 0; i + 1 < text.length; ++i) {
      if (text[i] !== '&') continue;
      if (text[i + 1] === '&') { ++i; continue; }
      return text[i + 1].toUpperCase();
    }
    return '';
  }

  // ---- windows ----

  var desktop, taskbar, tasks;

  function el(tag, cls, parent) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (parent) parent.appendChild(e);
    return e;
  }

  function formOf(node) {
    while (node && node !== document) {
      if (node.dataset && node.dataset.vmForm) return +node.dataset.vmForm;
      node = node.parentNode;
    }
    return -1;
  }
  function controlOf(node) {
    while (node && node !== document) {
      if (node.dataset && node.dataset.vmControl) return +node.dataset.vmControl;
      if (node.classList && node.classList.contains('vm-window')) return -1;
      node = node.parentNode;
    }
    return -1;
  }

  function titlebar(win, f) {
    var bar = el('div', 'vm-titlebar', win);
    f.captionEl = el('span', 'vm-caption', bar);
    var buttons = el('span', 'vm-titlebuttons', bar);
    if (f.flags & 1) {
      var min = el('button', 'vm-minimise', buttons);
      min.tabIndex = -1;
      min.setAttribute('aria-label', 'minimise');
      min.addEventListener('click', function (ev) { ev.stopPropagation(); send({ type: E.Minimise, form: f.id }); });
    }
    var close = el('button', 'vm-close', buttons);
    close.tabIndex = -1;
    close.setAttribute('aria-label', 'close');
    close.addEventListener('click', function (ev) {
      ev.stopPropagation();
      if (f.box) closeBox(f.box); else send({ type: E.Close, form: f.id });
    });
    for (var b of buttons.children) b.addEventListener('mousedown', function (ev) { ev.preventDefault(); });
    // Moving the window by its title bar.
    bar.addEventListener('pointerdown', function (ev) {
      if (ev.button !== 0 || ev.target.closest('button')) return;
      ev.preventDefault();
      var sx = ev.clientX, sy = ev.clientY, l = parseFloat(win.style.left), t = parseFloat(win.style.top);
      bar.setPointerCapture(ev.pointerId);
      function move(e) { win.style.left = (l + e.clientX - sx) + 'px'; win.style.top = (t + e.clientY - sy) + 'px'; }
      function up(e) {
        bar.removeEventListener('pointermove', move);
        bar.removeEventListener('pointerup', up);
        if (!f.box) send({ type: E.Placed, form: f.id, x: parseFloat(win.style.left), y: parseFloat(win.style.top) });
      }
      bar.addEventListener('pointermove', move);
      bar.addEventListener('pointerup', up);
    });
    return bar;
  }

  vm.formCreate = function (id, name, caption, flags, w, h) {
    var f = { id: id, name: name, flags: flags, visible: false, minimised: false, modal: false, lastFocus: -1, menus: [] };
    var win = el('div', 'vm-window', desktop);
    win.dataset.form = name;
    win.dataset.vmForm = id;
    win.dataset.state = 'normal';
    win.tabIndex = -1;
    win.style.display = 'none';
    win.setAttribute('role', flags & 2 ? 'dialog' : 'region');
    if (flags & 2) win.classList.add('vm-dialog');
    f.el = win;
    titlebar(win, f);
    if (flags & 4) {
      f.menubar = el('div', 'vm-menubar', win);
      f.menubar.style.width = w + 'px';
    }
    f.client = el('div', 'vm-client', win);
    f.client.style.width = w + 'px';
    f.client.style.height = h + 'px';
    win.addEventListener('pointerdown', function () { activate(id); }, true);
    win.addEventListener('mousedown', function (ev) {
      // A press where nothing takes the focus leaves it where it is.
      var c = vm.controls[controlOf(ev.target)];
      if (c && c.draggable && ev.button === 0 && !takesFocusByMouse(c)) {
        // The browser's drag begins with this press's own handling, which also moves
        // the focus: that is put back (dragFocus, below).
        vm.keepFocus = { el: document.activeElement, control: c };
        setTimeout(function () { if (vm.keepFocus && vm.keepFocus.control === c) vm.keepFocus = null; }, 0);
        return;
      }
      if (!c || !takesFocusByMouse(c) || (c.input && ev.target !== c.input)) ev.preventDefault();
    }, true);
    vm.forms[id] = f;
    vm.formCaption(id, caption);
  };

  vm.formMenu = function (id, index, caption) {
    var f = vm.forms[id];
    var item = el('span', 'vm-menu-item', f.menubar);
    setCaption(item, caption, true);
    item.dataset.key = accessKey(caption);
    f.menus[index] = item;
    item.addEventListener('mousedown', function (ev) {
      ev.preventDefault();
      ev.stopPropagation();
      if (vm.popups.length && vm.popupForm === id && vm.popupTop === index) { closeMenus(); return; }
      closeMenus();
      activate(id);
      send({ type: E.MenuOpen, form: id, a: index, b: 0 });
    });
    item.addEventListener('mouseenter', function () {
      if (vm.popups.length && vm.popupForm === id && vm.popupTop !== index) {
        closeMenus();
        send({ type: E.MenuOpen, form: id, a: index, b: 0 });
      }
    });
  };

  // On whole device pixels, as a desktop places windows.
  function devicePx(v) { var r = window.devicePixelRatio || 1; return Math.round(v * r) / r; }
  vm.formPlace = function (id, x, y) {
    var f = vm.forms[id];
    f.el.style.left = devicePx(x) + 'px';
    f.el.style.top = devicePx(y) + 'px';
  };

  function showing(f) { return f.visible && !f.minimised && !(f.id !== mainId() && mainMinimised()); }
  function mainId() { for (var id in vm.forms) if (vm.forms[id].flags & 16) return +id; return -1; }
  function mainMinimised() { var m = vm.forms[mainId()]; return m ? m.minimised : false; }
  function refreshWindows() {
    for (var id in vm.forms) {
      var f = vm.forms[id];
      f.el.style.display = showing(f) ? '' : 'none';
    }
    // Minimised windows as buttons on the task bar.
    tasks.textContent = '';
    for (var id2 in vm.forms) {
      var g = vm.forms[id2];
      if (!g.visible || !g.minimised) continue;
      var b = el('button', 'vm-task', tasks);
      b.textContent = g.caption;
      b.dataset.form = g.name;
      b.tabIndex = -1;
      (function (fid) {
        b.addEventListener('click', function () { send({ type: E.Restore, form: fid }); });
      })(g.id);
    }
    updateInert();
  }

  vm.formShow = function (id, visible, modal) {
    var f = vm.forms[id];
    var was = f.visible;
    f.visible = visible;
    f.modal = visible && modal;
    if (f.modal) f.el.setAttribute('aria-modal', 'true'); else f.el.removeAttribute('aria-modal');
    var at = vm.modals.indexOf(id);
    if (f.modal && at < 0) vm.modals.push(id);
    if (!f.modal && at >= 0) vm.modals.splice(at, 1);
    if (visible && !was) closeMenus();
    refreshWindows();
    if (visible && !was) activate(id);
    if (!visible && vm.active === id) {
      vm.active = null;
      var top = topModal();
      activate(top !== null ? top : mainId());
    }
  };

  vm.formState = function (id, minimised) {
    var f = vm.forms[id];
    f.minimised = minimised;
    f.el.dataset.state = minimised ? 'minimised' : 'normal';
    refreshWindows();
    if (!minimised) activate(id);
  };

  vm.formCaption = function (id, caption) {
    var f = vm.forms[id];
    f.caption = caption;
    f.captionEl.textContent = caption;
    f.el.setAttribute('aria-label', caption);
    if (f.flags & 16) document.title = caption;
  };

  vm.formRemove = function (id) {
    var f = vm.forms[id];
    if (!f) return;
    if (vm.popupForm === id) closeMenus();
    if (vm.list && vm.list.form === id) closeList(false);
    f.el.remove();
    delete vm.forms[id];
    var at = vm.modals.indexOf(id);
    if (at >= 0) vm.modals.splice(at, 1);
    for (var c in vm.controls) if (vm.controls[c].form === id) delete vm.controls[c];
    if (vm.active === id) vm.active = null;
    refreshWindows();
  };

  function topModal() { return vm.modals.length ? vm.modals[vm.modals.length - 1] : null; }

  // While a window is modal, the others take no input (and a press on them brings the
  // modal window back to the top).
  function updateInert() {
    var top = topModal();
    for (var id in vm.forms) {
      var f = vm.forms[id];
      var off = top !== null && String(top) !== id;
      if (off) f.el.setAttribute('inert', ''); else f.el.removeAttribute('inert');
    }
  }

  function activate(id) {
    var top = topModal();
    if (top !== null && top !== id) id = top;
    var f = vm.forms[id] || vm.boxes[id];
    if (!f) return;
    for (var o in vm.forms) vm.forms[o].el.classList.toggle('vm-active', vm.forms[o] === f);
    for (var b in vm.boxes) vm.boxes[b].el.classList.toggle('vm-active', vm.boxes[b] === f);
    f.el.style.zIndex = ++vm.z;
    vm.active = id;
    if (f.box) { settleFocus(); f.ok.focus(); return; }
    // The keyboard goes to the window's own focused control, else to the window.
    var c = vm.controls[f.lastFocus];
    var now = focusedElement();
    if (now && formOf(now) === id) return;
    focusElement(c ? (c.input || c.el) : f.el);
  }

  // While the program builds its first windows, a focus is only noted: focusing lays the
  // page out, which halfway through the windows is a whole layout thrown away. The last
  // one noted is given when the program is done (ready) or first waits for the user.
  var startingFocus = { on: true, element: null };
  function focusedElement() {
    return startingFocus.on && startingFocus.element ? startingFocus.element : document.activeElement;
  }
  function settleFocus() {
    if (!startingFocus.on) return;
    var e = startingFocus.element;
    startingFocus.on = false;
    startingFocus.element = null;
    if (e) focusElement(e);
  }
  // Whether focus() would take: in the page, the windows and controls are hidden, made
  // inert and disabled through their own attributes and inline styles.
  function canFocus(e) {
    if (!e.isConnected || e.disabled) return false;
    var visibility = '';
    for (var n = e; n && n.style; n = n.parentElement) {
      if (n.style.display === 'none' || n.hasAttribute('inert')) return false;
      if (!visibility) visibility = n.style.visibility;
    }
    return visibility !== 'hidden';
  }
  function focusElement(e) {
    if (startingFocus.on) {
      if (canFocus(e)) startingFocus.element = e;
      return;
    }
    vm.applyingFocus = true;
    try { e.focus({ preventScroll: true }); } finally { vm.applyingFocus = false; }
  }

  // ---- controls ----

  function takesFocusByMouse(c) {
    return c.kind === K.TextBox || c.kind === K.ComboBox || c.kind === K.OptionButton || c.kind === K.CheckBox ||
      c.kind === K.CommandButton;
  }

  vm.controlCreate = function (id, form, parent, kind, name) {
    var f = vm.forms[form];
    var host = parent >= 0 && vm.controls[parent] ? vm.controls[parent].el : f.client;
    var c = { id: id, form: form, kind: kind, name: name };
    var e;
    switch (kind) {
      case K.Frame:
        e = el('div', 'vm-c vm-frame', host);
        el('div', 'vm-frame-edge', e);
        c.captionEl = el('span', 'vm-frame-caption', e);
        break;
      case K.Label:
        e = el('div', 'vm-c vm-label', host);
        c.captionEl = el('span', 'vm-label-text', e);
        e.tabIndex = -1;
        break;
      case K.TextBox:
        e = el('div', 'vm-c vm-text', host);
        break;
      case K.PictureBox:
        e = el('div', 'vm-c vm-picture', host);
        c.canvas = el('canvas', 'vm-canvas', e);
        c.marker = el('div', 'vm-marker', e);
        e.tabIndex = -1;
        break;
      case K.ComboBox:
        e = el('div', 'vm-c vm-combo', host);
        c.captionEl = el('span', 'vm-combo-text', e);
        el('span', 'vm-combo-button', e);
        e.tabIndex = -1;
        e.setAttribute('role', 'combobox');
        c.items = [];
        c.index = -1;
        break;
      case K.OptionButton:
        e = el('div', 'vm-c vm-option', host);
        el('span', 'vm-radio', e);
        c.captionEl = el('span', 'vm-toggle-text', e);
        e.tabIndex = -1;
        e.setAttribute('role', 'radio');
        break;
      case K.CheckBox:
        e = el('div', 'vm-c vm-check', host);
        c.captionEl = el('span', 'vm-button-text', e);
        e.tabIndex = -1;
        e.setAttribute('role', 'checkbox');
        break;
      case K.CommandButton:
        e = el('div', 'vm-c vm-button', host);
        c.captionEl = el('span', 'vm-button-text', e);
        e.tabIndex = -1;
        e.setAttribute('role', 'button');
        break;
    }
    e.dataset.name = name;
    e.dataset.vmControl = id;
    c.el = e;
    vm.controls[id] = c;
    wireControl(c);
  };

  function textBox(c, multiLine, keyPress) {
    if (c.input && c.multiLine === !!multiLine) { c.keyPress = !!keyPress; return; }
    if (c.input) c.input.remove();
    c.multiLine = !!multiLine;
    c.keyPress = !!keyPress;
    var i = document.createElement(multiLine ? 'textarea' : 'input');
    if (!multiLine) i.type = 'text';
    i.className = 'vm-input';
    i.spellcheck = false;
    i.autocomplete = 'off';
    i.tabIndex = -1;
    i.dataset.vmControl = c.id;
    c.el.appendChild(i);
    c.input = i;
    c.model = '';
    wireText(c);
  }

  vm.controlRect = function (id, l, t, w, h) {
    var c = vm.controls[id];
    var s = c.el.style;
    s.left = l + 'px'; s.top = t + 'px'; s.width = w + 'px'; s.height = h + 'px';
    c.w = w; c.h = h;
  };
  vm.controlVisible = function (id, v) { vm.controls[id].el.style.visibility = v ? '' : 'hidden'; };
  vm.controlEnabled = function (id, v) {
    var c = vm.controls[id];
    c.el.classList.toggle('vm-disabled', !v);
    if (c.input) c.input.disabled = !v;
  };
  vm.controlTip = function (id, tip) {
    var c = vm.controls[id];
    // An empty title keeps a control without a tip from showing its container's.
    c.el.title = tip;
  };
  vm.controlFont = function (id, face, px) {
    var s = vm.controls[id].el.style;
    s.fontFamily = '"' + face + '"';
    s.fontSize = px + 'px';
  };
  vm.controlColours = function (id, fore, back) {
    var c = vm.controls[id];
    c.fore = css(fore);
    c.back = css(back);
    c.el.style.color = c.fore;
    c.el.style.setProperty('--vm-back', c.back);
    if (c.kind === K.Label && c.transparent) c.el.style.backgroundColor = 'transparent';
    else c.el.style.backgroundColor = c.back;
    if (c.input) { c.input.style.color = c.fore; c.input.style.backgroundColor = c.back; }
  };
  vm.controlCaption = function (id, caption, mnemonic) {
    var c = vm.controls[id];
    c.caption = caption;
    c.key = mnemonic ? accessKey(caption) : '';
    if (c.captionEl) setCaption(c.captionEl, caption, mnemonic);
    if (!c.el.dataset.named) c.el.setAttribute('aria-label', caption.replace(/&(.)/g, '$1'));
  };
  vm.controlStyle = function (id, a, b, d) {
    var c = vm.controls[id];
    switch (c.kind) {
      case K.Label:
        c.el.style.justifyContent = ['flex-start', 'flex-end', 'center'][a] || 'flex-start';
        c.transparent = !!b;
        c.el.classList.toggle('vm-border', !!d);
        c.el.style.backgroundColor = c.transparent ? 'transparent' : (c.back || '');
        break;
      case K.TextBox:
        textBox(c, a, b);
        break;
      case K.PictureBox:
        c.el.classList.toggle('vm-border', !!a);
        c.tabStop = !!b;
        break;
      case K.CommandButton:
        c.el.classList.toggle('vm-default', !!a);
        break;
    }
  };

  // Text boxes: the program's text uses CR LF line breaks; a text area's, LF.
  function toDom(c, t) { return c.multiLine ? t.replace(/\r\n/g, '\n') : t; }
  function toModel(c, t) { return c.multiLine ? t.replace(/\r?\n/g, '\r\n') : t; }
  function domIndex(c, model, i) { return c.multiLine ? i - (model.slice(0, i).match(/\r\n/g) || []).length : i; }
  function modelIndex(c, dom, i) { return c.multiLine ? i + (dom.slice(0, i).match(/\n/g) || []).length : i; }

  vm.controlText = function (id, text) {
    var c = vm.controls[id];
    if (!c.input) return;
    c.model = text;
    var d = toDom(c, text);
    if (c.input.value !== d) c.input.value = d;
  };
  vm.controlCaret = function (id, start, length) {
    var c = vm.controls[id];
    if (!c.input) return;
    var s = domIndex(c, c.model, start), e = domIndex(c, c.model, start + length);
    if (c.input.selectionStart !== s || c.input.selectionEnd !== e) c.input.setSelectionRange(s, e);
  };
  vm.controlImage = function (id, w, h, rgba) {
    var c = vm.controls[id];
    var cv = c.canvas;
    if (cv.width !== w) cv.width = w;
    if (cv.height !== h) cv.height = h;
    cv.style.width = w + 'px';
    cv.style.height = h + 'px';
    var ctx = cv.getContext('2d');
    ctx.putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
  };
  vm.controlValue = function (id, v) {
    var c = vm.controls[id];
    c.el.classList.toggle('vm-on', !!v);
    c.el.setAttribute('aria-checked', v ? 'true' : 'false');
  };
  vm.controlItems = function (id, joined) {
    var c = vm.controls[id];
    c.items = joined === '' ? [] : joined.split('\n');
    vm.controlIndex(id, c.index);
  };
  vm.controlIndex = function (id, i) {
    var c = vm.controls[id];
    c.index = i;
    c.captionEl.textContent = i >= 0 && i < c.items.length ? c.items[i] : '';
  };
  vm.controlFocus = function (id) {
    var c = vm.controls[id];
    if (!c) return;
    var f = vm.forms[c.form];
    f.lastFocus = id;
    if (vm.active === c.form || focusedElement() === document.body) focusElement(c.input || c.el);
  };
  vm.controlMarker = function (id, x, y) {
    var m = vm.controls[id].marker;
    m.style.display = x < 0 ? 'none' : '';
    m.style.left = (x - 2) + 'px';
    m.style.top = (y - 2) + 'px';
  };
  vm.controlAccessible = function (id, name, description, value) {
    var c = vm.controls[id];
    var target = c.input || c.el;
    if (name) { target.setAttribute('aria-label', name); c.el.dataset.named = '1'; }
    if (description) target.setAttribute('aria-description', description); else target.removeAttribute('aria-description');
    if (value) {
      target.setAttribute('aria-valuetext', value);
      if (!target.getAttribute('role')) target.setAttribute('role', c.kind === K.PictureBox || c.kind === K.Label ? 'slider' : 'group');
    }
  };
  vm.controlPointer = function (id, cross) { vm.controls[id].el.classList.toggle('vm-cross', cross); };

  function position(c, ev) {
    var r = c.el.getBoundingClientRect();
    return { x: ev.clientX - r.left, y: ev.clientY - r.top };
  }
  var BUTTON = [1, 4, 2];  // DOM button numbers to the layer's

  function wireControl(c) {
    var e = c.el;
    var moves = c.kind === K.Label || c.kind === K.PictureBox;
    var presses = moves || c.kind === K.TextBox || c.kind === K.ComboBox;
    if (presses) {
      // The control under the pointer has it, not its container (a label on a picture).
      e.addEventListener('pointerdown', function (ev) {
        ev.stopPropagation();
        if (vm.list && c.kind !== K.ComboBox) closeList(false);
        // A press on a text box's edge is a press in the box.
        if (c.input && ev.target !== c.input) { ev.preventDefault(); c.input.focus({ preventScroll: true }); }
        var p = position(c, ev);
        // A press takes the pointer (as a desktop's capture): moves and the release come
        // to this control until every button is up, also from outside it.
        if (moves) {
          vm.capture = c;
          // (A left press where a drag may start keeps its default, which starts it.)
          if (!(c.draggable && ev.button === 0)) ev.preventDefault();
        }
        vm.keyboard(false);
        send({ type: E.Pointer, form: c.form, control: c.id, a: 0, b: BUTTON[ev.button] || 0, c: shiftOf(ev), x: p.x, y: p.y });
        if (c.kind === K.ComboBox && ev.button === 0) toggleList(c);
      });
      e.addEventListener('pointerup', function (ev) {
        ev.stopPropagation();
        if (vm.capture) return;  // the captured control has it (below)
        release(c, ev);
      });
    }
    if (moves) {
      e.addEventListener('pointermove', function (ev) {
        ev.stopPropagation();
        if (!vm.capture) move(c, ev);
      });
    }
    if (c.kind === K.CommandButton || c.kind === K.CheckBox || c.kind === K.OptionButton) {
      e.addEventListener('pointerdown', function (ev) { if (ev.button === 0) { vm.keyboard(false); e.classList.add('vm-pressed'); } });
      e.addEventListener('pointerup', function () { e.classList.remove('vm-pressed'); });
      e.addEventListener('pointerleave', function () { e.classList.remove('vm-pressed'); });
      e.addEventListener('click', function (ev) {
        if (e.classList.contains('vm-disabled')) return;
        send({ type: E.Click, form: c.form, control: c.id });
      });
    }
    e.addEventListener('focusin', function (ev) {
      if (ev.target !== e && ev.target !== c.input) return;
      vm.forms[c.form].lastFocus = c.id;
      if (!vm.applyingFocus) send({ type: E.Focus, form: c.form, control: c.id });
    });
    e.addEventListener('contextmenu', function (ev) { if (c.kind !== K.TextBox) ev.preventDefault(); });
  }

  function move(c, ev) {
    var p = position(c, ev);
    // A second button pressed or let go while another is held comes as a move.
    var b = BUTTON[ev.button];
    if (b) {
      send({ type: E.Pointer, form: c.form, control: c.id, a: (ev.buttons & b) ? 0 : 2, b: b, c: shiftOf(ev), x: p.x, y: p.y });
      return;
    }
    send({ type: E.Pointer, form: c.form, control: c.id, a: 1, b: ev.buttons & 7, c: shiftOf(ev), x: p.x, y: p.y });
  }
  function release(c, ev) {
    var p = position(c, ev);
    send({ type: E.Pointer, form: c.form, control: c.id, a: 2, b: BUTTON[ev.button] || 0, c: shiftOf(ev), x: p.x, y: p.y });
  }
  // ---- drag and drop ----
  // A drag out of a control is the browser's own, from a left press past its drag
  // distance: at its start the program says what the drag carries, which goes on it as
  // text/plain and application/x-color (the colour's bytes, one char each); its end is
  // the release the drag took. A window that takes drops takes them anywhere on it, its
  // text boxes included, asking the program while the drag is over it.
  var COLOUR_TYPE = 'application/x-color';
  var DRAG = { Text: 1, Colour: 2 };
  vm.drag = null;         // the drag out of one of the page's controls under way: {c}
  vm.dragOut = null;      // the program's answer to a drag's start
  vm.dropPending = null;  // a drop on a window while the page's own drag is under way
  vm.keepFocus = null;    // the focus before a press on a control that starts drags

  vm.dragOffer = function (flags, text, colour) { vm.dragOut = { flags: flags, text: text, colour: colour }; };

  vm.controlDraggable = function (id, on) {
    var c = vm.controls[id];
    if (!c) return;
    c.draggable = on;
    c.el.draggable = on;
    if (c.dragWired) return;
    c.dragWired = true;
    c.el.addEventListener('dragstart', function (ev) {
      ev.stopPropagation();
      vm.dragOut = null;
      var r = c.draggable && !vm.asleep ? send({ type: E.DragStart, form: c.form, control: c.id }) : null;
      var out = vm.dragOut;
      vm.dragOut = null;
      // No drag: the press goes on as a press.
      if (r !== 1 || !out) { ev.preventDefault(); return; }
      // The browser's drag has the pointer now: the release does not come to the control.
      if (vm.capture === c) vm.capture = null;
      var dt = ev.dataTransfer;
      if (out.flags & DRAG.Text) dt.setData('text/plain', out.text);
      if (out.flags & DRAG.Colour) dt.setData(COLOUR_TYPE, out.colour);
      dt.effectAllowed = 'copy';
      vm.drag = { c: c };
    });
    c.el.addEventListener('dragend', function (ev) {
      ev.stopPropagation();
      if (!vm.drag || vm.drag.c !== c) return;
      vm.drag = null;
      if (vm.controls[c.id]) send({ type: E.DragEnd, form: c.form, control: c.id, c: shiftOf(ev) });
      var d = vm.dropPending;
      vm.dropPending = null;
      if (d) send(d);
    });
  };

  // The press on a control that starts drags moved the focus to it: back to where it was,
  // once the press has been handled (moving it during the press would cancel the drag).
  document.addEventListener('focusin', function (ev) {
    var k = vm.keepFocus;
    if (!k || ev.target !== k.control.el) return;
    vm.keepFocus = null;
    ev.stopPropagation();
    setTimeout(function () {
      if (document.activeElement !== ev.target) return;
      if (k.el && k.el !== document.body && k.el.focus) focusElement(k.el); else ev.target.blur();
    }, 0);
  }, true);

  function dragTypes(dt) {
    var t = dt && dt.types ? [].slice.call(dt.types) : [];
    return (t.indexOf('text/plain') >= 0 ? DRAG.Text : 0) | (t.indexOf(COLOUR_TYPE) >= 0 ? DRAG.Colour : 0);
  }

  vm.formDropTarget = function (id) {
    var f = vm.forms[id];
    if (!f || f.dropTarget) return;
    f.dropTarget = true;
    function over(ev) {
      ev.stopPropagation();
      var types = dragTypes(ev.dataTransfer);
      // Asked at once, never queued: while the program waits, the window takes nothing.
      var takes = types !== 0 && !vm.asleep && send({ type: E.DragOver, form: id, a: types }) === 1;
      // Taken or not, the window's text boxes take no drop of their own.
      ev.preventDefault();
      ev.dataTransfer.dropEffect = takes ? 'copy' : 'none';
    }
    f.el.addEventListener('dragenter', over, true);
    f.el.addEventListener('dragover', over, true);
    f.el.addEventListener('drop', function (ev) {
      ev.stopPropagation();
      ev.preventDefault();
      var dt = ev.dataTransfer, types = dragTypes(dt);
      var text = types & DRAG.Text ? dt.getData('text/plain') : '';
      var colour = types & DRAG.Colour ? dt.getData(COLOUR_TYPE) : '';
      if (!colour) types &= ~DRAG.Colour;
      var d = { type: E.Drop, form: id, a: types, b: colour.length, text: colour + text };
      // The source learns first that its drop was taken (its drag ends), then the
      // window pastes, which may show a message.
      if (!vm.drag) { setTimeout(function () { send(d); }, 0); return; }
      vm.dropPending = d;
      // (Should the drag's end never come, the drop is not lost.)
      setTimeout(function () { if (vm.dropPending === d) { vm.dropPending = null; vm.drag = null; send(d); } }, 1000);
    }, true);
  };

  document.addEventListener('pointermove', function (ev) {
    var c = vm.capture;
    if (!c) return;
    if (!vm.controls[c.id]) { vm.capture = null; return; }
    ev.stopPropagation();  // the captured control alone has it
    move(c, ev);
  }, true);
  document.addEventListener('pointerup', function (ev) {
    var c = vm.capture;
    if (!c) return;
    ev.stopPropagation();
    if (!(ev.buttons & 7)) vm.capture = null;
    if (vm.controls[c.id]) release(c, ev);
  }, true);

  function selection(c) {
    var i = c.input, d = i.value;
    var s = modelIndex(c, d, i.selectionStart), t = modelIndex(c, d, i.selectionEnd);
    return { start: s, length: t - s };
  }

  function wireText(c) {
    var i = c.input;
    var composing = false;
    i.addEventListener('beforeinput', function (ev) {
      // Boxes whose typing the program sees key by key (all but a box of several lines
      // without a key-press handler) type through the program, which shows its result.
      if (c.multiLine && !c.keyPress) return;
      var code = 0;
      if (ev.inputType === 'insertText' && ev.data) code = -1;
      else if (ev.inputType === 'deleteContentBackward') code = 8;
      else if (ev.inputType === 'insertLineBreak' || ev.inputType === 'insertParagraph') code = 13;
      if (!code) return;
      ev.preventDefault();
      var chars = code === -1 ? Array.from(ev.data) : [String.fromCharCode(code)];
      for (var ch of chars) {
        for (var k = 0; k < ch.length; ++k) {
          var s = selection(c);
          send({ type: E.Type, form: c.form, control: c.id, a: ch.charCodeAt(k), b: s.start, c: s.length });
        }
      }
    });
    i.addEventListener('compositionstart', function () { composing = true; });
    i.addEventListener('compositionend', function () { composing = false; edited(); });
    i.addEventListener('input', function (ev) { if (!composing && !ev.isComposing) edited(); });
    function edited() {
      var model = toModel(c, i.value);
      if (model === c.model) return;
      send({ type: E.Edit, form: c.form, control: c.id, a: modelIndex(c, i.value, i.selectionEnd), text: model });
    }
    i.addEventListener('copy', function () {
      vm.clip = toModel(c, i.value.slice(i.selectionStart, i.selectionEnd));
    });
    i.addEventListener('cut', function () {
      vm.clip = toModel(c, i.value.slice(i.selectionStart, i.selectionEnd));
    });
  }

  // ---- the drop-down list of a combo box ----

  function toggleList(c) { if (vm.list && vm.list.control === c.id) closeList(false); else openList(c); }

  function openList(c) {
    closeList(false);
    var r = c.el.getBoundingClientRect();
    var box = el('div', 'vm-list', document.body);
    box.dataset.name = c.name;
    box.style.left = r.left + 'px';
    box.style.top = r.bottom + 'px';
    box.style.width = r.width + 'px';
    box.style.fontFamily = c.el.style.fontFamily;
    box.style.fontSize = c.el.style.fontSize;
    box.style.zIndex = 100000;
    var rows = c.items.map(function (t, n) {
      var row = el('div', 'vm-list-row', box);
      row.textContent = t;
      row.addEventListener('mousedown', function (ev) { ev.preventDefault(); });
      row.addEventListener('mouseenter', function () { highlightList(n); });
      row.addEventListener('click', function () { highlightList(n); closeList(true); });
      return row;
    });
    var rowHeight = 16;
    box.style.maxHeight = Math.min(30 * rowHeight, Math.max(rowHeight * 4, innerHeight - r.bottom - 4)) + 'px';
    vm.list = { el: box, control: c.id, form: c.form, rows: rows, highlight: c.index };
    highlightList(c.index);
    send({ type: E.ShowList, form: c.form, control: c.id, a: 1 });
  }
  function highlightList(n) {
    var l = vm.list;
    if (!l) return;
    l.rows.forEach(function (row, k) { row.classList.toggle('vm-hot', k === n); });
    l.highlight = n;
    if (l.rows[n]) l.rows[n].scrollIntoView({ block: 'nearest' });
  }
  function closeList(choose) {
    var l = vm.list;
    if (!l) return;
    vm.list = null;
    l.el.remove();
    send({ type: E.ShowList, form: l.form, control: l.control, a: 0 });
    if (choose && l.highlight >= 0) send({ type: E.Select, form: l.form, control: l.control, a: l.highlight });
  }
  function listKey(ev) {
    var l = vm.list, n = l.rows.length, h = l.highlight;
    switch (ev.keyCode) {
      case 38: highlightList(Math.max(0, h - 1)); return true;
      case 40: if (ev.altKey) { closeList(true); return true; } highlightList(Math.min(n - 1, h + 1)); return true;
      case 33: highlightList(Math.max(0, h - 10)); return true;
      case 34: highlightList(Math.min(n - 1, h + 10)); return true;
      case 36: highlightList(0); return true;
      case 35: highlightList(n - 1); return true;
      case 13: case 115: closeList(true); return true;
      case 27: closeList(false); return true;
      case 9: closeList(true); return false;
    }
    return true;
  }

  // ---- menus ----

  // A pop-up's rows are data; their elements are made as they come into view, so a list
  // of 32,767 favourites opens as fast as a short menu (a long list has rows of one
  // height, ROW_HEIGHT, and shows a part of them at a time). A long list's rows stay in
  // the program, which the page asks for the ones it shows (web_menu_rows), for the row
  // a key moves to (web_menu_next) and for an access key's row (web_menu_key).
  var ROW_HEIGHT = 18, BLOCK = 64;
  function parseRow(line) {
    var a = line.indexOf('\t'), b = line.indexOf('\t', a + 1);
    var caption = line.slice(a + 1, b);
    return { flags: +line.slice(0, a), caption: caption, tip: line.slice(b + 1), key: accessKey(caption), el: null };
  }
  // Row n of pop-up p: a long one's rows are fetched a block at a time as they are needed.
  function rowAt(p, n) {
    if (n < 0 || n >= p.count) return null;
    if (p.rows[n] || !p.long || vm.asleep) return p.rows[n] || null;
    var from = n - n % BLOCK;
    var lines = UTF16ToString(Module._web_menu_rows(p.level, from, BLOCK)).split('\n');
    for (var k = 0; k < lines.length && from + k < p.count; ++k) if (!p.rows[from + k]) p.rows[from + k] = parseRow(lines[k]);
    return p.rows[n] || null;
  }
  vm.menuPopup = function (form, top, level, parentRow, rowsText, count, widest) {
    var f = vm.forms[form];
    while (vm.popups.length > level) vm.popups.pop().el.remove();
    // Where it opens, read before anything changes (one layout, not one per read).
    var x, y;
    if (level === 0) {
      var r = f.menus[top].getBoundingClientRect();
      x = r.left; y = r.bottom;
    } else {
      var pr = rowRect(vm.popups[level - 1], parentRow);
      x = pr.right - 2; y = pr.top - 3;
    }
    var maxHeight = innerHeight - y - 2;
    var box = el('div', 'vm-popup', document.body);
    box.style.zIndex = 100000 + level;
    var long = rowsText === '' && count > 0;  // a short pop-up's rows all come with it
    var rows = long ? [] : (rowsText === '' ? [] : rowsText.split('\n').map(parseRow));
    var p = { el: box, rows: rows, count: long ? count : rows.length, highlight: -1, level: level, form: form, long: long };
    if (p.long) {
      p.inner = el('div', 'vm-popup-rows', box);
      p.inner.style.height = count * ROW_HEIGHT + 'px';
      box.addEventListener('scroll', function () { renderRows(p); });
    } else {
      for (var n = 0; n < rows.length; ++n) makeRow(p, n, box);
    }
    box.style.left = x + 'px';
    box.style.top = y + 'px';
    box.style.maxHeight = maxHeight + 'px';
    vm.popups[level] = p;
    if (p.long) {
      // As wide as its widest caption: the program sends the longest ones to measure.
      if (!vm.measure) vm.measure = document.createElement('canvas').getContext('2d');
      vm.measure.font = vm.popupFont || (vm.popupFont = getComputedStyle(box).font);
      var widestPx = 0;
      for (var w of widest.split('\n')) widestPx = Math.max(widestPx, vm.measure.measureText(w).width);
      p.inner.style.width = Math.ceil(widestPx + 18 + 16 + 10 + 8) + 'px';
      // Its first rows, with no layout asked for: it shows from the top, as high as it
      // may be (less its border).
      renderRows(p, Math.min(count * ROW_HEIGHT + 4, maxHeight) - 2);
    }
    var bw = box.getBoundingClientRect();
    if (bw.right > innerWidth) box.style.left = Math.max(0, innerWidth - bw.width) + 'px';
    // The pop-ups' font (their class's), read once while the page is laid out anyway: a
    // long list measures its captions in it without a style pass of its own.
    if (!vm.popupFont) vm.popupFont = getComputedStyle(box).font;
    vm.popupForm = form;
    vm.popupTop = top;
    if (vm.menuByKey) { highlightRow(level, nextRow(level, -1, 1)); }
    for (var i = 0; i < f.menus.length; ++i) f.menus[i].classList.toggle('vm-hot', i === top);
  };
  function makeRow(p, n, parent) {
    var data = p.rows[n], flags = data.flags, level = p.level, form = p.form;
    var row;
    if (flags & ROW.Separator) {
      row = el('div', 'vm-sep', parent);
    } else {
      row = el('div', 'vm-row', parent);
      el('span', 'vm-check-mark', row).textContent = flags & ROW.Checked ? '✓' : '';
      setCaption(el('span', 'vm-row-text', row), data.caption, true);
      el('span', 'vm-arrow', row).textContent = flags & ROW.Submenu ? '▶' : '';
      if (flags & ROW.Disabled) row.classList.add('vm-disabled');
      if (data.tip) row.title = data.tip;
    }
    if (n === p.highlight) row.classList.add('vm-hot');
    row.addEventListener('mousedown', function (ev) { ev.preventDefault(); ev.stopPropagation(); });
    row.addEventListener('mouseenter', function () {
      highlightRow(level, n, true);
      while (vm.popups.length > level + 1) vm.popups.pop().el.remove();
      if ((flags & ROW.Submenu) && !(flags & ROW.Disabled)) send({ type: E.MenuOpen, form: form, b: level + 1, c: n });
    });
    row.addEventListener('click', function (ev) {
      ev.stopPropagation();
      choose(level, n);
    });
    data.el = row;
    return row;
  }
  // The rows of a long list that are in view (and a few around), made; the others, gone.
  function renderRows(p, height) {
    var top = height === undefined ? p.el.scrollTop : 0;
    if (height === undefined) height = p.el.clientHeight;
    var from = Math.max(0, Math.floor(top / ROW_HEIGHT) - 4);
    var to = Math.min(p.count - 1, Math.ceil((top + height) / ROW_HEIGHT) + 4);
    for (var n of Array.from(p.shown || [])) {
      if (n < from || n > to) { p.rows[n].el.remove(); p.rows[n].el = null; p.shown.delete(n); }
    }
    p.shown = p.shown || new Set();
    for (var k = from; k <= to; ++k) {
      var data = rowAt(p, k);
      if (!data || data.el) continue;
      var row = makeRow(p, k, p.inner);
      row.style.position = 'absolute';
      row.style.left = '0';
      row.style.right = '0';
      row.style.top = k * ROW_HEIGHT + 'px';
      p.shown.add(k);
    }
  }
  function rowRect(p, n) {
    if (p.rows[n] && p.rows[n].el) return p.rows[n].el.getBoundingClientRect();
    var b = p.el.getBoundingClientRect();
    var top = b.top + n * ROW_HEIGHT - p.el.scrollTop;
    return { left: b.left, right: b.right, top: top, bottom: top + ROW_HEIGHT };
  }
  function highlightRow(level, n, byPointer) {
    var p = vm.popups[level];
    if (!p) return;
    var old = p.rows[p.highlight];
    if (old && old.el) old.el.classList.remove('vm-hot');
    p.highlight = n;
    if (!rowAt(p, n)) return;
    if (!byPointer) {
      if (p.long) {
        var top = n * ROW_HEIGHT;
        if (top < p.el.scrollTop) p.el.scrollTop = top;
        else if (top + ROW_HEIGHT > p.el.scrollTop + p.el.clientHeight) p.el.scrollTop = top + ROW_HEIGHT - p.el.clientHeight;
        renderRows(p);
      } else {
        p.rows[n].el.scrollIntoView({ block: 'nearest' });
      }
    }
    if (p.rows[n].el) p.rows[n].el.classList.add('vm-hot');
  }
  function nextRow(level, from, step) {
    var p = vm.popups[level];
    if (p.long) return vm.asleep ? -1 : Module._web_menu_next(level, from, step);
    var rows = p.rows, n = rows.length;
    for (var k = 1; k <= n; ++k) {
      var i = ((from + step * k) % n + n) % n;
      if (!(rows[i].flags & (ROW.Separator | ROW.Disabled))) return i;
    }
    return -1;
  }
  function choose(level, n) {
    var row = vm.popups[level] && rowAt(vm.popups[level], n);
    if (!row || (row.flags & (ROW.Separator | ROW.Disabled))) return;
    if (row.flags & ROW.Submenu) {
      if (vm.popups.length <= level + 1) send({ type: E.MenuOpen, form: vm.popupForm, b: level + 1, c: n });
      return;
    }
    var form = vm.popupForm;
    closeMenus(true);
    send({ type: E.MenuChoose, form: form, a: level, b: n });
  }
  function closeMenus(quiet) {
    if (!vm.popups.length) return;
    while (vm.popups.length) vm.popups.pop().el.remove();
    var f = vm.forms[vm.popupForm];
    if (f) for (var m of f.menus) m.classList.remove('vm-hot');
    vm.menuByKey = false;
    if (!quiet) send({ type: E.MenuClosed, form: vm.popupForm });
  }
  vm.menuCloseAll = function () { closeMenus(true); };

  function menuKey(ev) {
    var level = vm.popups.length - 1, p = vm.popups[level];
    var f = vm.forms[vm.popupForm];
    vm.menuByKey = true;
    switch (ev.keyCode) {
      case 38: highlightRow(level, nextRow(level, p.highlight < 0 ? 0 : p.highlight, -1)); return;
      case 40: highlightRow(level, nextRow(level, p.highlight, 1)); return;
      case 36: highlightRow(level, nextRow(level, -1, 1)); return;
      case 35: highlightRow(level, nextRow(level, 0, -1)); return;
      case 33: case 34: {
        // A pageful of rows up or down, as far as the pop-up shows.
        var shown = Math.max(1, Math.floor(p.el.clientHeight / 18) - 1), to = p.highlight;
        for (var k = 0; k < shown; ++k) {
          var n = nextRow(level, to, ev.keyCode === 33 ? -1 : 1);
          if (ev.keyCode === 33 ? n > to : n < to) break;
          to = n;
        }
        highlightRow(level, to);
        return;
      }
      case 13: if (p.highlight >= 0) choose(level, p.highlight); return;
      case 27:
        if (level > 0) { vm.popups.pop().el.remove(); } else { closeMenus(); }
        return;
      case 39:
        if (p.highlight >= 0 && (rowAt(p, p.highlight).flags & ROW.Submenu)) { choose(level, p.highlight); return; }
        switchTop(f, 1);
        return;
      case 37:
        if (level > 0) { vm.popups.pop().el.remove(); return; }
        switchTop(f, -1);
        return;
      case 18: closeMenus(); return;
    }
    var k = ev.key && ev.key.length === 1 ? ev.key.toUpperCase() : '';
    if (!k) return;
    if (p.long) {
      // The program looks through a long list's captions.
      var hit = vm.asleep ? -1 : Module._web_menu_key(level, k.charCodeAt(0), p.highlight);
      if (hit < 0) return;
      highlightRow(level, hit >> 1);
      if (hit & 1) choose(level, hit >> 1);
      return;
    }
    var hits = [];
    p.rows.forEach(function (r, n) { if (r.key === k && !(r.flags & (ROW.Separator | ROW.Disabled))) hits.push(n); });
    if (hits.length === 1) { highlightRow(level, hits[0]); choose(level, hits[0]); }
    else if (hits.length > 1) {
      var after = hits.find(function (n) { return n > p.highlight; });
      highlightRow(level, after === undefined ? hits[0] : after);
    }
  }
  function switchTop(f, step) {
    if (!f) return;
    var n = f.menus.length, top = vm.popupTop, form = vm.popupForm;
    closeMenus();
    vm.menuByKey = true;
    send({ type: E.MenuOpen, form: form, a: ((top + step) % n + n) % n, b: 0 });
  }

  // ---- the keyboard ----

  vm.keyboard = function (on) {
    if (on) root.dataset.keyboard = '1'; else delete root.dataset.keyboard;
  };

  function keyForm() {
    var top = topModal();
    if (top !== null) return top;
    var a = formOf(document.activeElement);
    if (a >= 0) return a;
    return vm.active;
  }

  // The menu bar from the keyboard: Alt pressed and let go alone, or F10, marks its
  // first menu; the arrows move the mark, Down or Enter opens the menu, a menu's access
  // key opens it, Esc or Alt leave the bar.
  function markBar(form, index) {
    var f = vm.forms[form];
    if (vm.bar) for (var m of vm.forms[vm.bar.form] ? vm.forms[vm.bar.form].menus : []) m.classList.remove('vm-hot');
    vm.bar = null;
    if (!f || !f.menus.length || index < 0) return;
    vm.bar = { form: form, index: index };
    f.menus[index].classList.add('vm-hot');
  }
  function barKey(ev) {
    var b = vm.bar, f = vm.forms[b.form], n = f.menus.length;
    var code = ev.keyCode;
    if (code === 37 || code === 39) { markBar(b.form, ((b.index + (code === 39 ? 1 : -1)) % n + n) % n); return true; }
    if (code === 40 || code === 38 || code === 13) {
      markBar(-1, -1);
      vm.menuByKey = true;
      send({ type: E.MenuOpen, form: b.form, a: b.index, b: 0 });
      return true;
    }
    if (code === 27 || code === 18 || code === 121) { markBar(-1, -1); return true; }
    var k = ev.key && ev.key.length === 1 ? ev.key.toUpperCase() : '';
    for (var i = 0; k && i < n; ++i) {
      if (f.menus[i].dataset.key === k) {
        markBar(-1, -1);
        vm.menuByKey = true;
        send({ type: E.MenuOpen, form: b.form, a: i, b: 0 });
        return true;
      }
    }
    markBar(-1, -1);
    return false;
  }

  function onKeyDown(ev) {
    if (!vm.running || vm.exited) return;
    vm.keyboard(true);
    vm.altAlone = ev.keyCode === 18 && !ev.repeat ? true : (ev.keyCode === 18 ? vm.altAlone : false);
    if (vm.bar && topModal() === null && !vm.popups.length) {
      if (barKey(ev)) { ev.preventDefault(); return; }
    }
    var top = topModal();
    if (top !== null && vm.boxes[top]) { boxKey(vm.boxes[top], ev); return; }
    if (vm.list) {
      if (listKey(ev)) { ev.preventDefault(); return; }
    }
    if (vm.popups.length) { ev.preventDefault(); menuKey(ev); return; }
    var form = keyForm();
    if (form === null || form < 0 || !vm.forms[form]) return;
    var code = ev.keyCode;
    if (code === 16 || code === 17 || code === 18) { if (code === 18) ev.preventDefault(); return; }
    if (code === 121 && !ev.altKey && !ev.ctrlKey && !ev.shiftKey && vm.forms[form].menus.length) {
      ev.preventDefault();
      markBar(form, 0);
      return;
    }
    var shift = shiftOf(ev);
    var target = vm.controls[controlOf(document.activeElement)];
    var inText = target && target.input && document.activeElement === target.input;
    if (ev.altKey && !ev.ctrlKey && ((code >= 65 && code <= 90) || (code >= 48 && code <= 57))) {
      ev.preventDefault();
      vm.menuByKey = true;
      send({ type: E.AccessKey, form: form, a: code });
      if (!vm.popups.length) vm.menuByKey = false;
      return;
    }
    // Ctrl with a letter in a text box is its control code, which the box's key-press
    // handler sees first (0: used up); what it keeps, the box does (copy, paste...).
    var r = send({ type: E.KeyDown, form: form, a: code, b: shift, c: ev.repeat ? 1 : 0 });
    if (r === null || r === 1) { ev.preventDefault(); return; }
    if (r === 2 && target && target.kind === K.ComboBox) { ev.preventDefault(); openList(target); return; }
    if (inText) {
      if (ev.ctrlKey && !ev.altKey && code >= 65 && code <= 90 && target.keyPress) {
        var s = selection(target);
        var kept = send({ type: E.Type, form: form, control: target.id, a: code - 64, b: s.start, c: s.length });
        if (!kept) ev.preventDefault();
      }
      return;
    }
    if (!(ev.ctrlKey && (code === 67 || code === 86 || code === 88))) ev.preventDefault();
  }
  function onKeyUp(ev) {
    if (!vm.running || vm.exited) return;
    var form = keyForm();
    if (form === null || form < 0 || !vm.forms[form]) return;
    if (ev.keyCode === 18 && vm.altAlone && !vm.popups.length && topModal() === null) {
      vm.altAlone = false;
      ev.preventDefault();
      if (vm.bar) markBar(-1, -1); else if (vm.forms[form].menus.length) markBar(form, 0);
      return;
    }
    if (send({ type: E.KeyUp, form: form, a: ev.keyCode, b: shiftOf(ev) }) === 1) ev.preventDefault();
  }

  // ---- message boxes ----

  var ICONS = {
    1: '<svg viewBox="0 0 32 32" width="32" height="32"><path d="M16 2 L31 29 H1 Z" fill="#ffd700" stroke="#000" stroke-width="1"/><rect x="14.5" y="10" width="3" height="11" fill="#000"/><rect x="14.5" y="23" width="3" height="3" fill="#000"/></svg>',
    2: '<svg viewBox="0 0 32 32" width="32" height="32"><circle cx="16" cy="16" r="14.5" fill="#fff" stroke="#000" stroke-width="1"/><text x="16" y="24" font-family="serif" font-weight="bold" font-size="20" text-anchor="middle" fill="#0000c0">i</text></svg>',
    3: '<svg viewBox="0 0 32 32" width="32" height="32"><circle cx="16" cy="16" r="14.5" fill="#e00000" stroke="#000" stroke-width="1"/><path d="M10 10 L22 22 M22 10 L10 22" stroke="#fff" stroke-width="3.5"/></svg>'
  };

  vm.messageBoxOpen = function (text, caption, icon, owner) {
    closeMenus();
    closeList(false);
    var id = 'm' + vm.nextBox++;
    var b = { id: id, box: null, done: false, flags: 0 };
    b.box = b;
    var win = el('div', 'vm-window vm-dialog vm-message', desktop);
    win.dataset.form = 'message';
    win.dataset.state = 'normal';
    win.tabIndex = -1;
    b.el = win;
    titlebar(win, b);
    b.captionEl.textContent = caption;
    b.caption = caption;
    var client = el('div', 'vm-client', win);
    var body = el('div', 'vm-message-body', client);
    if (ICONS[icon]) { var ic = el('div', 'vm-message-icon', body); ic.innerHTML = ICONS[icon]; ic.dataset.icon = icon; }
    var t = el('div', 'vm-message-text', body);
    t.textContent = text.replace(/\r\n/g, '\n');
    var row = el('div', 'vm-message-buttons', client);
    var ok = el('div', 'vm-c vm-button vm-default', row);
    ok.tabIndex = -1;
    ok.setAttribute('role', 'button');
    el('span', 'vm-button-text', ok).textContent = 'OK';
    ok.addEventListener('click', function () { closeBox(b); });
    b.ok = ok;
    win.setAttribute('role', 'alertdialog');
    win.setAttribute('aria-label', caption);
    vm.boxes[id] = b;
    vm.modals.push(id);
    updateInert();
    // Centred on its owner (else on the page), inside the page.
    var of = vm.forms[owner];
    var w = win.getBoundingClientRect();
    var cx = innerWidth / 2, cy = (innerHeight - TASKBAR) / 2;
    if (of && showing(of)) {
      var r = of.el.getBoundingClientRect();
      cx = r.left + r.width / 2; cy = r.top + r.height / 2;
    }
    win.style.left = Math.max(0, Math.round(cx - w.width / 2)) + 'px';
    win.style.top = Math.max(0, Math.round(cy - w.height / 2)) + 'px';
    activate(id);
    return +id.slice(1);
  };
  function closeBox(b) {
    if (b.done) return;
    b.done = true;
    b.el.remove();
    delete vm.boxes[b.id];
    var at = vm.modals.indexOf(b.id);
    if (at >= 0) vm.modals.splice(at, 1);
    updateInert();
    var top = topModal();
    activate(top !== null ? top : (vm.active !== b.id && vm.forms[vm.active] ? vm.active : mainId()));
    kick();
  }
  function boxKey(b, ev) {
    ev.preventDefault();
    if (ev.keyCode === 13 || ev.keyCode === 27 || ev.keyCode === 32 ||
        (ev.altKey && ev.keyCode === 79)) closeBox(b);
  }
  vm.messageBoxDone = function (n) { return !vm.boxes['m' + n]; };

  // ---- the platform's services ----

  // The viewport's size, read once and again after a resize: reading innerWidth lays the
  // page out, which in the middle of building the first windows costs a whole layout.
  var viewport = typeof VM_VIEWPORT === 'object' ? VM_VIEWPORT : null;  // index.html's first script's
  function viewportSize() {
    if (!viewport) viewport = { w: innerWidth, h: innerHeight };
    return viewport;
  }
  addEventListener('resize', function () { viewport = null; });
  vm.viewportWidth = function () { return viewportSize().w; };
  vm.viewportHeight = function () { return viewportSize().h - TASKBAR; };

  var audio = null;
  vm.beep = function () {
    root.dataset.beeps = String((+root.dataset.beeps || 0) + 1);
    try {
      if (!audio) audio = new (window.AudioContext || window.webkitAudioContext)();
      var o = audio.createOscillator(), g = audio.createGain(), t = audio.currentTime;
      o.frequency.value = 880;
      g.gain.setValueAtTime(0.0001, t);
      g.gain.exponentialRampToValueAtTime(0.2, t + 0.01);
      g.gain.exponentialRampToValueAtTime(0.0001, t + 0.15);
      o.connect(g); g.connect(audio.destination);
      o.start(t); o.stop(t + 0.16);
    } catch (e) { /* no sound here */ }
  };

  vm.clipboardWrite = function (text) {
    settleFocus();
    vm.clip = text;
    var fallback = function () {
      // Where the asynchronous API is refused: the document's copy command.
      var t = document.createElement('textarea');
      t.value = text;
      t.style.position = 'fixed'; t.style.opacity = '0';
      document.body.appendChild(t);
      var had = document.activeElement;
      t.select();
      try { document.execCommand('copy'); } catch (e) { /* nothing more to try */ }
      t.remove();
      if (had) focusElement(had);
    };
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(text).catch(fallback);
    else fallback();
  };
  vm.clipboardRead = function (done) {
    settleFocus();
    if (!navigator.clipboard || !navigator.clipboard.readText) { done(false, vm.clip); return; }
    vm.asleep = true;
    var finished = false;
    var finish = function (ok, text) {
      if (finished) return;
      finished = true;
      vm.asleep = false;
      if (ok) vm.clip = text;
      done(ok, ok ? text : vm.clip);
    };
    setTimeout(function () { finish(false); }, 1500);
    navigator.clipboard.readText().then(function (t) { finish(true, t); }, function () { finish(false); });
  };
  // A paste anywhere but a text box tells the page what the clipboard holds (where
  // reading it needs the user's gesture).
  document.addEventListener('paste', function (ev) {
    var t = ev.clipboardData && ev.clipboardData.getData('text/plain');
    if (typeof t === 'string') vm.clip = t;
  }, true);

  // Files: the browser's chooser for one to open (copied into the module's files), and a
  // download for one saved.
  vm.chooseFile = function (extension, folder, done) {
    settleFocus();
    var input = document.createElement('input');
    input.type = 'file';
    if (extension) input.accept = '.' + extension;
    input.style.display = 'none';
    document.body.appendChild(input);
    vm.asleep = true;
    var finished = false;
    var finish = function (path) {
      if (finished) return;
      finished = true;
      input.remove();
      vm.asleep = false;
      done(path);
    };
    input.addEventListener('cancel', function () { finish(null); });
    input.addEventListener('change', function () {
      var file = input.files && input.files[0];
      if (!file) { finish(null); return; }
      file.arrayBuffer().then(function (buf) {
        var name = file.name.replace(/[\/\\]/g, '_') || 'file';
        var path = folder + '/' + name;
        FS.writeFile(path, new Uint8Array(buf));
        finish(path);
      }, function () { finish(null); });
    });
    input.click();
  };
  vm.download = function (name, bytes) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  };

  vm.eyeDropperAvailable = function () { return typeof window.EyeDropper === 'function'; };
  // While the browser's picker is open it has the pointer and the keyboard. Where it
  // takes none (a headless browser shows no picker, and its presses reach the page), the
  // page plays its part for the page's own pixels: a left press takes the colour under
  // the pointer, a right press or Esc cancels, and nothing else reaches the windows.
  var pick = null;  // {abort, swallow}: a pick under way
  function endPick() {
    if (!pick) return;
    var p = pick;
    pick = null;
    if (p.abort) p.abort.abort();
  }
  function picked(rgb) {
    send({ type: E.Picked, a: rgb[0] | (rgb[1] << 8) | (rgb[2] << 16) });
  }
  // The colour the page shows at (x, y): a picture's pixel, else the first background
  // colour that is not transparent (letters aside).
  function pagePixel(x, y) {
    for (var e of document.elementsFromPoint(x, y)) {
      if (e.tagName === 'CANVAS' && e.width > 0) {
        var r = e.getBoundingClientRect();
        var px = Math.floor((x - r.left) * e.width / r.width), py = Math.floor((y - r.top) * e.height / r.height);
        var d = e.getContext('2d').getImageData(Math.min(px, e.width - 1), Math.min(py, e.height - 1), 1, 1).data;
        return [d[0], d[1], d[2]];
      }
      var m = /rgba?\((\d+),\s*(\d+),\s*(\d+)(?:,\s*([\d.]+))?/.exec(getComputedStyle(e).backgroundColor);
      if (m && (m[4] === undefined || +m[4] > 0)) return [+m[1], +m[2], +m[3]];
    }
    return null;
  }
  document.addEventListener('pointerdown', function (ev) {
    if (!pick) return;
    ev.preventDefault();
    ev.stopImmediatePropagation();
    pick.swallow = true;
    if (ev.button === 0) {
      var rgb = pagePixel(ev.clientX, ev.clientY);
      endPick();
      if (rgb) picked(rgb);
    } else if (ev.button === 2) {
      endPick();
    }
    swallowing = true;
  }, true);
  // The rest of a press the pick took goes nowhere either.
  var swallowing = false;
  ['pointerup', 'mousedown', 'mouseup', 'click', 'auxclick', 'contextmenu'].forEach(function (t) {
    document.addEventListener(t, function (ev) {
      if (!swallowing && !pick) return;
      ev.preventDefault();
      ev.stopImmediatePropagation();
      if (t === 'click' || t === 'contextmenu' || t === 'auxclick') swallowing = false;
    }, true);
  });
  document.addEventListener('pointerup', function () { setTimeout(function () { swallowing = false; }, 0); });
  document.addEventListener('keydown', function (ev) {
    if (!pick) return;
    ev.preventDefault();
    ev.stopImmediatePropagation();
    if (ev.keyCode === 27) endPick();
  }, true);

  vm.eyeDropperEnd = endPick;
  vm.eyeDropperOpen = function () {
    if (!vm.eyeDropperAvailable()) return;
    endPick();
    var abort = typeof AbortController === 'function' ? new AbortController() : null;
    var mine = { abort: abort };
    pick = mine;
    new EyeDropper().open(abort ? { signal: abort.signal } : {}).then(function (r) {
      if (pick === mine) pick = null;
      var m = /^#([0-9a-f]{6})$/i.exec(r.sRGBHex || '');
      if (!m) return;
      var v = parseInt(m[1], 16);
      picked([(v >> 16) & 255, (v >> 8) & 255, v & 255]);
    }, function (e) {
      // Cancelled (Esc, a right press, or the picker could not open here).
      if (pick === mine) pick = null;
      root.dataset.eyedropper = String(e && e.name || 'cancelled');
    });
  };

  // The settings file: the exact bytes of velmora.ini, base64 in the page's storage.
  var KEY = 'velmora.ini';
  function toBase64(bytes) {
    var s = '';
    for (var i = 0; i < bytes.length; i += 32768) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
    return btoa(s);
  }
  function fromBase64(text) {
    var s = atob(text), b = new Uint8Array(s.length);
    for (var i = 0; i < s.length; ++i) b[i] = s.charCodeAt(i);
    return b;
  }
  vm.storeSettings = function (bytes) {
    try {
      if (bytes) localStorage.setItem(KEY, toBase64(bytes)); else localStorage.removeItem(KEY);
    } catch (e) {
      console.error('velmora: the settings could not be stored: ' + e);
    }
  };
  // The page's first script read the storage while the program was still loading
  // (index.html): that answer serves the start, later reads ask again.
  var earlySettings = typeof VM_INI === 'object' ? VM_INI : null;
  function storedSettings() {
    try {
      var v = earlySettings ? earlySettings.value : localStorage.getItem(KEY);
      earlySettings = null;
      return v === null ? null : fromBase64(v);
    } catch (e) {
      return null;
    }
  }
  vm.loadSettingsIntoFiles = function () {
    FS.mkdir('/velmora');
    var b = storedSettings();
    if (b) FS.writeFile('/velmora/velmora.ini', b);
  };
  function downloadSettings() { vm.download(KEY, storedSettings() || new Uint8Array(0)); }
  function loadSettings(file) {
    file.arrayBuffer().then(function (buf) {
      vm.storeSettings(new Uint8Array(buf));
      // The program starts again with the file loaded; its own list is not saved over it.
      vm.replacing = true;
      location.reload();
    });
  }

  vm.exitProgram = function (status) {
    vm.exited = true;
    closeMenus(true);
    if (vm.list) { vm.list.el.remove(); vm.list = null; }
    desktop.textContent = '';
    tasks.textContent = '';
    root.dataset.exit = String(status);
  };

  vm.ready = function () {
    settleFocus();
    (faces || loadFaces()).catch(function () {}).then(function () {
      // The windows laid out in their faces: the next frame paints them as they stand
      // (waiting for that frame here would only add up to a frame's time).
      void desktop.offsetHeight;
      // When, in milliseconds from the page's start (for the benchmark).
      root.dataset.readyAt = String(Math.round(performance.now()));
      root.dataset.ready = '1';
    });
  };

  // ---- the page ----

  // The faces the first windows draw in, loaded (read and decoded) while the program is
  // still arriving rather than at the first layout that needs them (index.html begins it).
  var faces = null;
  function loadFaces() {
    return Promise.all(['12px "VM PGothic"', '12px "VM Gothic"'].map(function (f) { return document.fonts.load(f); }));
  }

  vm.init = function () {
    faces = typeof VM_FACES === 'object' && VM_FACES ? VM_FACES : loadFaces();  // index.html's, begun earlier
    desktop = document.getElementById('vm-desktop');
    taskbar = document.querySelector('.vm-taskbar');
    tasks = taskbar.querySelector('.vm-tasks');
    resolveSysColours();
    document.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('keyup', onKeyUp, true);
    document.addEventListener('mousedown', function (ev) {
      vm.altAlone = false;
      if (vm.bar) markBar(-1, -1);
      if (vm.popups.length && !ev.target.closest('.vm-popup')) closeMenus();
      if (vm.list && !ev.target.closest('.vm-list') && !ev.target.closest('.vm-combo')) closeList(false);
      if (!ev.target.closest('.vm-window')) {
        // A press beside the windows (or on a window a modal one disables).
        var top = topModal();
        if (top !== null) activate(top);
        ev.preventDefault();
      }
    }, true);
    // A middle press outside a text box pastes nothing into the focused one (the X11
    // selection's paste).
    var middle = { at: -1e9, target: null };
    var noteMiddle = function (ev) { if (ev.button === 1) { middle.at = performance.now(); middle.target = ev.target; } };
    document.addEventListener('pointerdown', noteMiddle, true);
    document.addEventListener('pointerup', noteMiddle, true);
    document.addEventListener('paste', function (ev) {
      if (performance.now() - middle.at < 500 && middle.target !== ev.target) ev.preventDefault();
    }, true);
    document.addEventListener('contextmenu', function (ev) {
      if (!ev.target.closest('.vm-input')) ev.preventDefault();
    });
    window.addEventListener('pagehide', function () {
      if (!vm.running || vm.exited || vm.replacing) return;
      // The tab closes: the session ends (the favourites are saved as at a log-out).
      vm.asleep = false;
      send({ type: E.SessionEnd });
    });
    if (window.matchMedia) {
      // The system colour keywords follow the light or dark scheme and the forced colours
      // of a high-contrast desktop.
      var changed = function () { resolveSysColours(); send({ type: E.ColoursChanged }); };
      for (var query of ['(prefers-color-scheme: dark)', '(forced-colors: active)']) {
        var mq = matchMedia(query);
        if (mq.addEventListener) mq.addEventListener('change', changed);
      }
    }
    document.getElementById('vm-ini-save').addEventListener('click', downloadSettings);
    var input = document.getElementById('vm-ini-file');
    input.addEventListener('change', function () { if (input.files[0]) loadSettings(input.files[0]); });
    for (var b of taskbar.querySelectorAll('button, label')) b.addEventListener('mousedown', function (ev) { ev.preventDefault(); });
  };

  return vm;
})();

// The module the page began compiling at its first line (index.html).
if (typeof VM_WASM !== 'undefined') {
  Module.instantiateWasm = function (imports, receive) {
    VM_WASM.then(function (module) { return WebAssembly.instantiate(module, imports).then(function (i) { receive(i, module); }); })
      .catch(function (e) { console.error('velmora: the program could not start: ' + e); });
    return {};
  };
}
Module.onRuntimeInitialized = function () { VM.running = true; };
// The page's own part (its listeners, the system colours) is set up while the
// WebAssembly is still arriving: nothing of it needs the program.
VM.init();
Module.preRun = Module.preRun || [];
Module.preRun.push(function () { VM.loadSettingsIntoFiles(); });
