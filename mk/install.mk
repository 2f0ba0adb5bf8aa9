# make install, make uninstall, make package. install copies pc89 into
# PREFIX (default /usr/local), under DESTDIR when given, and keeps the list
# of what it copied; uninstall removes exactly those files. package builds
# the Debian package BUILD_DIR/pc89_VERSION_ARCH.deb.
PREFIX ?= /usr/local
INSTALLED = $(BUILD_DIR)/installed_files.txt

.PHONY: install uninstall package installables

# Configures only a tree not yet configured, so that a sudo make install
# after make build leaves the build tree's files as they were.
installables:
	@[ -f $(BUILD_DIR)/CMakeCache.txt ] || { tools/setup-deps.sh build && cmake --preset $(PRESET) >/dev/null; }
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target pc89_install_files

# CMake's list leaves DESTDIR out; the kept one has it in.
install: installables
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)" --strip
	@DESTDIR="$(DESTDIR)" awk '{ print ENVIRON["DESTDIR"] $$0 }' $(BUILD_DIR)/install_manifest.txt > "$(INSTALLED)"
	@rm $(BUILD_DIR)/install_manifest.txt

uninstall:
	@cmake -DMANIFEST="$(INSTALLED)" -P packaging/uninstall.cmake

package: configure
	@tools/setup-deps.sh package
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target pc89_install_files
	@rm -f $(BUILD_DIR)/pc89_*.deb
	@cd $(BUILD_DIR) && cpack -G DEB
