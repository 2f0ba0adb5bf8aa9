# make screenshots: a 4:3 picture of each program in docs/, from headless runs.
.PHONY: screenshots

screenshots: build
	@tools/screenshots.sh $(BUILD_DIR)
