package tests.vmhost;

/** Receives the key events of a {@link KeyEvents} thread. */
public interface KeyListener {
    /**
     * One key event: kind 0 pressed, 1 released, 2 repeated, 3 before a
     * release; code the VM key code.
     */
    void keyEvent(int kind, int code);
}
