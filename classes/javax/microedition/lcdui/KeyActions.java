package javax.microedition.lcdui;

/**
 * The game actions of key codes for the items that take keys themselves,
 * answered by a Canvas that is never shown (the key table is the Canvas's).
 */
final class KeyActions {
    private static Canvas table;

    private KeyActions() {
    }

    /** Canvas.getGameAction of keyCode: IllegalArgumentException for an invalid code. */
    static synchronized int gameAction(int keyCode) {
        if (table == null) {
            table = new TableCanvas();
        }
        return table.getGameAction(keyCode);
    }

    private static final class TableCanvas extends Canvas {
        protected void paint(Graphics g) {
        }
    }
}
