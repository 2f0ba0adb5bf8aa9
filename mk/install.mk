# make install, make uninstall, make package. install copies pc89 into
# PREFIX (default /usr/local), under DESTDIR when given, and keeps the list
# of the files it copied and the folders it created; uninstall removes
# exactly those. package builds the Debian package
# BUILD_DIR/pc89_VERSION_ARCH.deb and the RPM BUILD_DIR/pc89-VERSION-1.ARCH.rpm.
PREFIX ?= /usr/local
INSTALLED = $(BUILD_DIR)/installed_files.txt

.PHONY: install uninstall package installables tag

# Configures only a tree not yet configured, so that a sudo make install
# after make build leaves the build tree's files as they were.
installables:
	@[ -f $(BUILD_DIR)/CMakeCache.txt ] || { tools/setup-deps.sh build && cmake --preset $(PRESET) >/dev/null; }
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target pc89_install_files

install: installables
	@DESTDIR="$(DESTDIR)" cmake -DBUILD_DIR=$(BUILD_DIR) -DPREFIX="$(PREFIX)" -DLIST="$(INSTALLED)" -P packaging/install.cmake

uninstall:
	@cmake -DMANIFEST="$(INSTALLED)" -P packaging/uninstall.cmake

package: configure
	@tools/setup-deps.sh package
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target pc89_install_files
	@rm -f $(BUILD_DIR)/pc89_*.deb $(BUILD_DIR)/pc89-*.rpm
	@cd $(BUILD_DIR) && cpack

# make tag: tags this commit vVERSION, with the changelog's latest entry,
# which must be for the version in CMakeLists.txt; the metainfo's
# screenshots are read at that tag.
tag:
	@version=$$(sed -n 's/^project(pc89 VERSION \([^ ]*\) .*/\1/p' CMakeLists.txt); \
	head -1 packaging/changelog | grep -q "^pc89 ($$version) " || \
	  { echo "tag: packaging/changelog's latest entry is not for pc89 $$version, the version in CMakeLists.txt" >&2; exit 1; }; \
	[ -z "$$(git status --porcelain --untracked-files=no)" ] || { echo "tag: commit first" >&2; exit 1; }; \
	sed -n '1,/^ -- /p' packaging/changelog | git tag -a "v$$version" -F - && echo "tagged v$$version"
