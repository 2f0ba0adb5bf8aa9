# The browser version: make web, make serve-web, make check-web.
WEB_PORT ?= 8089
WEB_JOBS ?= 4

.PHONY: web serve-web check-web clean-web

web:
	@tools/setup-deps.sh build web
	@JOBS=$(WEB_JOBS) web/build.sh

serve-web: web
	@echo "pc89 in the browser: http://127.0.0.1:$(WEB_PORT)/  (Ctrl+C stops the server)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory web/dist

check-web: web
	@cd web && npm ci --no-audit --no-fund --loglevel=error
	@cd web && node --test --test-timeout=120000 test/*.test.js

clean-web:
	rm -rf build-web web/dist web/node_modules
