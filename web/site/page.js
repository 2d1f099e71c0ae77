// SPDX-License-Identifier: MIT
// The page: the three bundles to choose from, and the player for the one
// chosen. The player's script declares globals of its own, so ours stays
// inside this function.
(function () {
    "use strict";
    var player = null;

    function element(id) {
        return document.getElementById(id);
    }

    function show_choices(bundles) {
        var list = element("choices");
        bundles.forEach(function (bundle) {
            var item = document.createElement("li");
            var button = document.createElement("button");
            button.type = "button";
            button.className = "choice";
            button.dataset.bundle = bundle.name;
            var title = document.createElement("strong");
            title.textContent = bundle.title;
            var line = document.createElement("span");
            line.textContent = bundle.line;
            var keys = document.createElement("span");
            keys.className = "keys";
            keys.textContent = "Keys: " + bundle.keys;
            button.append(title, line, keys);
            button.addEventListener("click", function () {
                start(bundle);
            });
            item.append(button);
            list.append(item);
        });
    }

    function start(bundle) {
        if (player) return;
        element("choices").hidden = true;
        element("running").hidden = false;
        element("running-title").textContent = bundle.title + ": " + bundle.line;
        element("running-keys").textContent = "Keys: " + bundle.keys;
        window.quavox = { bundle: bundle.name, ci: null, started_ms: performance.now(), diskette: 0 };
        if (bundle.next_diskette) offer_diskettes(bundle.next_diskette);
        player = Dos(element("dos"), {
            url: "bundles/" + bundle.name + ".jsdos",
            pathPrefix: new URL("emulators/", document.baseURI).href,
            backend: bundle.backend || "dosbox",
            backendLocked: true,
            autoStart: true,
            kiosk: true,
            noCloud: true,
            onEvent: function (event, ci) {
                if (event === "ci-ready") {
                    window.quavox.ci = ci;
                    window.quavox.ready_ms = performance.now();
                    element("next-diskette").disabled = false;
                }
            },
        });
    }

    // The button that changes the image in drive A: as DOSBox's Ctrl-F4
    // would, through the mapper's event, which the engine takes from the page.
    function offer_diskettes(change) {
        var button = element("next-diskette");
        function show_drive() {
            var images = change.images;
            element("diskette-in").textContent = "In drive A: " + images[window.quavox.diskette] +
                " (" + (window.quavox.diskette + 1) + " of " + images.length + ")";
        }
        element("diskette-line").textContent = change.line;
        element("diskette").hidden = false;
        show_drive();
        button.disabled = true;
        button.addEventListener("click", function () {
            var ci = window.quavox.ci;
            if (!ci) return;
            ci.sendBackendEvent({ type: "wc-trigger-event", event: change.event });
            window.quavox.diskette = (window.quavox.diskette + 1) % change.images.length;
            show_drive();
            // The keys that follow are the PC's, not the button's.
            button.blur();
        });
    }

    fetch("bundles/bundles.json")
        .then(function (response) {
            return response.json();
        })
        .then(function (bundles) {
            show_choices(bundles);
            var wanted = new URLSearchParams(location.search).get("run");
            bundles.forEach(function (bundle) {
                if (bundle.name === wanted) start(bundle);
            });
        });
})();
