package javax.microedition.lcdui;

import java.util.Vector;

/**
 * A screen of items in order. An item belongs to at most one screen: the
 * form claims each item it takes and frees each item it lets go.
 */
public class Form extends Screen {
    private final Vector items = new Vector();
    private ItemStateListener itemStateListener;

    public Form(String title) {
        setTitle(title);
    }

    /** The items in order; a null one throws NullPointerException, a held one IllegalStateException. */
    public Form(String title, Item[] items) {
        setTitle(title);
        if (items == null) {
            return;
        }
        for (int i = 0; i < items.length; i++) {
            if (items[i] == null) {
                throw new NullPointerException();
            }
        }
        for (int i = 0; i < items.length; i++) {
            if (items[i].owner != null) {
                for (int j = 0; j < i; j++) {
                    items[j].owner = null;
                }
                throw new IllegalStateException();
            }
            items[i].owner = this;
        }
        for (int i = 0; i < items.length; i++) {
            this.items.addElement(items[i]);
        }
    }

    public int append(Item item) {
        take(item);
        items.addElement(item);
        return items.size() - 1;
    }

    public int append(String str) {
        if (str == null) {
            throw new NullPointerException();
        }
        return append(new StringItem(null, str));
    }

    public int append(Image img) {
        if (img == null) {
            throw new NullPointerException();
        }
        return append(new ImageItem(null, img, Item.LAYOUT_DEFAULT, null));
    }

    public void insert(int itemNum, Item item) {
        if (itemNum < 0 || itemNum > items.size()) {
            throw new IndexOutOfBoundsException();
        }
        take(item);
        items.insertElementAt(item, itemNum);
    }

    public void delete(int itemNum) {
        Item old = get(itemNum);
        items.removeElementAt(itemNum);
        old.owner = null;
    }

    public void deleteAll() {
        for (int i = 0; i < items.size(); i++) {
            ((Item) items.elementAt(i)).owner = null;
        }
        items.removeAllElements();
    }

    public void set(int itemNum, Item item) {
        Item old = get(itemNum);
        take(item);
        old.owner = null;
        items.setElementAt(item, itemNum);
    }

    public Item get(int itemNum) {
        if (itemNum < 0 || itemNum >= items.size()) {
            throw new IndexOutOfBoundsException();
        }
        return (Item) items.elementAt(itemNum);
    }

    public void setItemStateListener(ItemStateListener iListener) {
        itemStateListener = iListener;
    }

    public int size() {
        return items.size();
    }

    /** Tells the item state listener, if any, that item changed. */
    void itemChanged(Item item) {
        ItemStateListener l = itemStateListener;
        if (l != null) {
            l.itemStateChanged(item);
        }
    }

    private void take(Item item) {
        if (item == null) {
            throw new NullPointerException();
        }
        item.claim(this);
    }
}
