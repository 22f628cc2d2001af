#!/bin/sh
# install_pictures.sh DIR: installs the pinned artwork packages in DIR unless they are current.
cd "$1" || exit 1
if [ -d node_modules/@twemoji/svg ] && [ -d node_modules/flag-icons ] && [ -d node_modules/cldr-annotations-full ] && \
   ! [ package-lock.json -nt node_modules/.package-lock.json ]; then
  exit 0
fi
exec npm ci --no-audit --no-fund
