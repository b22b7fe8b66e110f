# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing.
SHELL := /bin/bash

# Deployment settings: passed to the C++ build and to the interface build, nowhere else.
TAVIO_SERVICE_BASE_URL ?= http://127.0.0.1:8787
TAVIO_STORAGE_ORIGIN ?= $(TAVIO_SERVICE_BASE_URL)
TAVIO_UPDATE_MANIFEST_URL ?= $(TAVIO_STORAGE_ORIGIN)/desktop/latest.json
TAVIO_UPDATE_PUBKEY ?=
export TAVIO_SERVICE_BASE_URL TAVIO_STORAGE_ORIGIN TAVIO_UPDATE_MANIFEST_URL TAVIO_UPDATE_PUBKEY

JOBS ?= $(shell nproc)
BENCHMARKS ?= OFF
SETTINGS := -DTAVIO_SERVICE_BASE_URL=$(TAVIO_SERVICE_BASE_URL) \
            -DTAVIO_STORAGE_ORIGIN=$(TAVIO_STORAGE_ORIGIN) \
            -DTAVIO_UPDATE_MANIFEST_URL=$(TAVIO_UPDATE_MANIFEST_URL) \
            -DTAVIO_UPDATE_PUBKEY=$(TAVIO_UPDATE_PUBKEY)

.PHONY: bootstrap build interface native test-build run test bench clean

bootstrap:
	scripts/bootstrap-system
	scripts/bootstrap-npm

interface: bootstrap
	cd interface && npm run build

# The host embeds interface/dist, so the interface is built first.
# The program build carries only the end-to-end tests; the unit tests run in build-san.
native: interface
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIO_BUILD_UNIT_TESTS=OFF \
	      -DTAVIO_BUILD_BENCHMARKS=$(BENCHMARKS) $(SETTINGS)
	cmake --build build -j$(JOBS)

build: native

# The test build: the same sources under AddressSanitizer and UBSan, without the window.
test-build: bootstrap
	cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DTAVIO_SANITIZE=ON -DTAVIO_WITH_WINDOW=OFF \
	      -DTAVIO_BUILD_BENCHMARKS=OFF $(SETTINGS)
	cmake --build build-san -j$(JOBS)

run: build
	scripts/run

test: build test-build
	scripts/test

bench:
	$(MAKE) build BENCHMARKS=ON
	scripts/bench

clean:
	rm -rf build build-san interface/dist
