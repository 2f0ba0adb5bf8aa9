# make check-sound: the speaker through a real sound server (a PulseAudio of
# its own with a null sink), captured and held to the --wav recording of the
# same run (tests/sound/check_sound.py). Skipped, with a line saying so, where
# no PulseAudio can be started.
.PHONY: check-sound

check-sound: build
	@tools/setup-deps.sh build sound
	@status=0; tests/sound/check_sound.py $(BUILD_DIR)/tools/pc89/pc89 || status=$$?; \
	  [ $$status -eq 0 ] || [ $$status -eq 77 ] || exit $$status
