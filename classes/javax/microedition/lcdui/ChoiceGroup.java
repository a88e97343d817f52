package javax.microedition.lcdui;

import com.vostel.joe.AbstractJoeGUIEvent;
import com.vostel.joe.JoeCheckBox;
import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeEventListener;
import com.vostel.joe.JoeList;
import com.vostel.joe.JoeListBox;
import com.vostel.joe.JoeMIDP;
import com.vostel.joe.JoePopUpList;
import com.vostel.joe.JoeRadioButton;

/**
 * An item of choice elements: EXCLUSIVE, MULTIPLE or POPUP.
 *
 * Its elements' selection is kept by the toolkit's radio-button group
 * (EXCLUSIVE and POPUP) or check-box group (MULTIPLE), which is the peer of
 * an EXCLUSIVE or MULTIPLE group. The Form's focus moves reach it; select
 * activates it, and while active it takes every key, soft keys included
 * (its "Cancel" or "End" label is on a soft key), up and down moving its
 * cursor and select checking. The radio group leaves the active state on
 * select or "Cancel", the check-box group on "End" (at once on a device
 * without soft keys); then the Form's soft keys come back. A check by the
 * user tells the Form's ItemStateListener.
 *
 * A POPUP group's peer is a pop-up list: a closed box showing the selected
 * element that select opens over the screen; its rows follow the elements
 * after every change, and a row chosen in the open list becomes the
 * selection (the ItemStateListener told when it was not selected before).
 */
public class ChoiceGroup extends Item implements Choice {
    private final ChoiceElements elements;
    /** The key whose click ended the widget's active state until its release, else NO_KEY (the event thread's). */
    private int endingKey = NO_KEY;
    private static final int NO_KEY = -1;

    public ChoiceGroup(String label, int choiceType) {
        this(label, choiceType, new String[0], null);
    }

    public ChoiceGroup(String label, int choiceType, String[] stringElements, Image[] imageElements) {
        super(label);
        if (choiceType != EXCLUSIVE && choiceType != MULTIPLE && choiceType != POPUP) {
            throw new IllegalArgumentException();
        }
        JoeListBox widget = choiceType == MULTIPLE ? (JoeListBox) new JoeCheckBox(JoeMIDP.OWNER_CHOICE_GROUP)
                : new JoeRadioButton(JoeMIDP.OWNER_CHOICE_GROUP);
        widget.setListener(new JoeEventListener() {
            public void joeEvent(JoeComponent source, int code, int p1, int p2, int p3, int p4) {
                widgetEvent(code);
            }
        });
        peer = widget;
        elements = new ChoiceElements(choiceType, widget, this);
        elements.appendAll(stringElements, imageElements);
        if (choiceType == POPUP && JoeComponent.isStarted()) {
            JoePopUpList popup = new JoePopUpList(JoeMIDP.OWNER_CHOICE_GROUP);
            popup.setListener(new JoeEventListener() {
                public void joeEvent(JoeComponent source, int code, int p1, int p2, int p3, int p4) {
                    if (code == AbstractJoeGUIEvent.DEACTIVATED) {
                        // Closed, with or without a choice: the Form's soft keys come back.
                        widgetEvent(code);
                    } else {
                        chosen(code, p1, p3);
                    }
                }
            });
            peer = popup;
            changed();
        }
    }

    /** A row chosen in the open pop-up: the selection, told when it is new. */
    private void chosen(int code, int row, int before) {
        if (code != JoePopUpList.VALUE_CHANGED || row < 0 || row >= elements.size()) {
            return;
        }
        elements.setSelectedIndex(row, true);
        if (before == 0 && owner instanceof Form) {
            notifyStateChanged();
        }
    }

    /** A POPUP group's rows made again from the elements, and the layout redone. */
    private void changed() {
        if (!(peer instanceof JoePopUpList)) {
            return;
        }
        JoePopUpList popup = (JoePopUpList) peer;
        synchronized (popup) {
            while (popup.size() > 0) {
                popup.delete(popup.size() - 1);
            }
            for (int i = 0; i < elements.size(); i++) {
                popup.insert(i);
                popup.setItemText(i, elements.getString(i));
                popup.setItemImage(i, elements.getImage(i));
            }
            int selected = elements.getSelectedIndex();
            if (selected >= 0) {
                popup.setChecked(selected, true);
            }
        }
        invalidate();
    }

    /**
     * While the widget is active every key is its own, and so is the rest
     * (the release) of the key that ended its active state.
     */
    boolean holdsSoftKeys() {
        return endingKey != NO_KEY || super.holdsSoftKeys();
    }

    /** While the widget holds the keys every key is its own, so the Form moves no focus under it. */
    boolean keyItem(int type, int number) {
        if (endingKey != NO_KEY) {
            boolean rest = type == Display.KEY_RELEASED && number == endingKey;
            endingKey = NO_KEY;
            if (rest) {
                return true;
            }
        }
        boolean active = super.holdsSoftKeys();
        boolean used = peer.key(type, number);
        if (active && !super.holdsSoftKeys()) {
            endingKey = number;
        }
        return used || active;
    }

    /**
     * A check by the user tells the Form's listener; the widget leaving the
     * active state gives the soft keys back to the Form.
     */
    private void widgetEvent(int code) {
        Screen form = owner;
        if (!(form instanceof Form)) {
            return;
        }
        if (code == JoeList.VALUE_CHANGED) {
            ((Form) form).itemChanged(this);
        } else if (code == AbstractJoeGUIEvent.DEACTIVATED) {
            Display display = Display.showing(form);
            if (display != null) {
                display.commandsChanged(form);
            }
        }
    }

    public int size() {
        return elements.size();
    }

    public String getString(int elementNum) {
        return elements.getString(elementNum);
    }

    public Image getImage(int elementNum) {
        return elements.getImage(elementNum);
    }

    public int append(String stringPart, Image imagePart) {
        int index = elements.size();
        elements.insert(index, stringPart, imagePart);
        changed();
        return index;
    }

    public void insert(int elementNum, String stringPart, Image imagePart) {
        elements.insert(elementNum, stringPart, imagePart);
        changed();
    }

    public void delete(int elementNum) {
        elements.delete(elementNum);
        changed();
    }

    public void deleteAll() {
        elements.deleteAll();
        changed();
    }

    public void set(int elementNum, String stringPart, Image imagePart) {
        elements.set(elementNum, stringPart, imagePart);
        changed();
    }

    public boolean isSelected(int elementNum) {
        return elements.isSelected(elementNum);
    }

    public int getSelectedIndex() {
        return elements.getSelectedIndex();
    }

    public int getSelectedFlags(boolean[] selectedArray_return) {
        return elements.getSelectedFlags(selectedArray_return);
    }

    public void setSelectedIndex(int elementNum, boolean selected) {
        elements.setSelectedIndex(elementNum, selected);
        changed();
    }

    public void setSelectedFlags(boolean[] selectedArray) {
        elements.setSelectedFlags(selectedArray);
        changed();
    }

    public void setFitPolicy(int fitPolicy) {
        elements.setFitPolicy(fitPolicy);
    }

    public int getFitPolicy() {
        return elements.getFitPolicy();
    }

    public void setFont(int elementNum, Font font) {
        elements.setFont(elementNum, font);
        changed();
    }

    public Font getFont(int elementNum) {
        return elements.getFont(elementNum);
    }
}
