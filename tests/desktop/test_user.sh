#!/bin/sh
# Makes the local system user the one-instance test starts as, once, before that test runs
# (a ctest fixture): useradd writes /etc/passwd and its kin, which is no business of the
# tests running meanwhile. Without root there is nothing to make: that test skips its
# other-user cases.
set -eu
name=calendar-test
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: no user $name made"
  exit 0
fi
if getent passwd "$name" >/dev/null; then
  echo "user $name is there"
  exit 0
fi
useradd --system --no-create-home --shell /usr/sbin/nologin "$name"
echo "user $name made"
