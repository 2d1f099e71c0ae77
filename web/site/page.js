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
        window.quavox = { bundle: bundle.name, ci: null, started_ms: performance.now() };
        player = Dos(element("dos"), {
            url: "bundles/" + bundle.name + ".jsdos",
            pathPrefix: new URL("emulators/", document.baseURI).href,
            autoStart: true,
            kiosk: true,
            noCloud: true,
            onEvent: function (event, ci) {
                if (event === "ci-ready") {
                    window.quavox.ci = ci;
                    window.quavox.ready_ms = performance.now();
                }
            },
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
