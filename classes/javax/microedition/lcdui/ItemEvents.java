package javax.microedition.lcdui;

import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeEventListener;

/**
 * Passes the toolkit events of an item's widget to the item (Item.peerEvent),
 * on the UI event thread; the item's public face stays MIDP's.
 */
final class ItemEvents implements JoeEventListener {
    private final Item item;

    ItemEvents(Item item) {
        this.item = item;
    }

    public void joeEvent(JoeComponent source, int code, int p1, int p2, int p3, int p4) {
        item.peerEvent(code, p1, p2);
    }
}
