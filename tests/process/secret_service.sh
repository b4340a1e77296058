# Sourced by the process tests that use the desktop's credential store for
# real: a D-Bus session of the test's own with gnome-keyring in it.

# Writes DIR/session.conf, a session bus that listens in DIR and starts
# nothing on demand: the Secret Service is there only where a test starts it.
write_session_config() {
  cat >"$1/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
}

# Starts gnome-keyring's Secret Service on the session bus, unlocked with a
# password of the test's own, and sets keyring to its process id; fails (the
# caller's fail, its log in $scratch) without one.
start_secret_service() {
  printf 'keyring-test-password' | gnome-keyring-daemon --unlock --components=secrets >"$scratch/keyring.log" 2>&1 ||
    fail "gnome-keyring-daemon did not start"
  # The daemon takes its name on the bus after the command has returned.
  gdbus wait --session --timeout 60 org.freedesktop.secrets || fail "the Secret Service never came on the bus"
  keyring=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets | awk '{print $2}')
  [[ $keyring =~ ^[0-9]+$ ]] || fail "no Secret Service on the bus"
}
