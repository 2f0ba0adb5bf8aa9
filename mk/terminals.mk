# make check-terminals: pc89 in every real terminal installed (xterm, mlterm,
# kitty, alacritty, st, urxvt, VTE, konsole, tmux and GNU screen in xterm,
# foot under a headless Wayland compositor), each under a display of its
# own; its table of results is the one in docs/terminal.md.
# TERMINALS="kitty st" picks some.
.PHONY: check-terminals

check-terminals: build
	@tools/setup-deps.sh terminals
	@tests/terminals/check_terminals.py $(BUILD_DIR) $(TERMINALS)
