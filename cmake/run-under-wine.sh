#!/bin/sh
# Runs a Windows program under Wine, with the address space laid out the
# same way at every start. Wine 8 maps the page the system shares with every
# Windows process at one fixed address; with the layout chosen at random,
# something of the Linux process now and then stands there first, and Wine
# ends the program before it runs a line of it: status 1, nothing on
# standard output or error ("failed to map the shared user data" on Wine's
# err channel, which the tests keep quiet). Where the system does not let a
# process fix its layout (a container's filter may forbid it), Wine starts
# as it is.
arch=$(uname -m)
if setarch "$arch" --addr-no-randomize true 2>/dev/null; then
  exec setarch "$arch" --addr-no-randomize wine "$@"
fi
exec wine "$@"
