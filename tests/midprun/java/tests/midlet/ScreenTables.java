package tests.midlet;

import java.util.Date;
import java.util.TimeZone;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CustomItem;
import javax.microedition.lcdui.DateField;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemCommandListener;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.Spacer;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.lcdui.Ticker;
import javax.microedition.midlet.MIDlet;

/**
 * The argument checks and state rules of screens, items, Command and
 * Ticker, without showing anything: first a table of calls, each printed
 * with the exception it threw ("ok" for none), then lines of state after
 * sequences of calls. Destroys itself.
 */
public class ScreenTables extends MIDlet {
    private static final Command OK = new Command("OK", Command.OK, 1);
    private static final Command BACK = new Command("Back", Command.BACK, 1);

    /** The case of the table's current call. */
    private String what;

    protected void startApp() {
        try {
            table();
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
        }
        try {
            choices();
            forms();
            items();
            gauges();
            alerts();
            texts();
            dates();
            commands();
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    /** Prints each case of the table with the exception it threw, or ok. */
    private void table() {
        for (int i = 0;; i++) {
            String outcome = "ok";
            try {
                if (!step(i)) {
                    return;
                }
            } catch (RuntimeException e) {
                String n = e.getClass().getName();
                outcome = n.substring(n.lastIndexOf('.') + 1);
            }
            System.out.println(what + ": " + outcome);
        }
    }

    private static Item[] two(Item a, Item b) {
        return new Item[] {a, b};
    }

    private static Gauge bar() {
        return new Gauge(null, false, 10, 0);
    }

    private static Gauge indicator() {
        Gauge g = bar();
        new Alert("a").setIndicator(g);
        return g;
    }

    private static List list3(int type) {
        return new List("l", type, new String[] {"a", "b", "c"}, null);
    }

    private static TextField field(String text, int constraints) {
        return new TextField(null, text, 5, constraints);
    }

    private boolean step(int i) {
        switch (i) {
        case 0: what = "Command null label"; new Command(null, Command.OK, 0); break;
        case 1: what = "Command type 0"; new Command("c", 0, 0); break;
        case 2: what = "Command type 9"; new Command("c", 9, 0); break;
        case 3: what = "Command null short label"; new Command(null, "long", Command.ITEM, 0); break;
        case 4: what = "Command null long label"; new Command("c", null, Command.ITEM, -5); break;
        case 5: what = "Ticker null"; new Ticker(null); break;
        case 6: what = "Ticker setString null"; new Ticker("t").setString(null); break;
        case 7: what = "Form addCommand null"; new Form("f").addCommand(null); break;
        case 8: what = "List type 0"; new List("l", 0); break;
        case 9: what = "List type POPUP"; new List("l", Choice.POPUP); break;
        case 10: what = "List null strings"; new List("l", Choice.IMPLICIT, null, null); break;
        case 11: what = "List null element"; new List("l", Choice.IMPLICIT, new String[] {"a", null}, null); break;
        case 12: what = "List images of other length"; new List("l", Choice.MULTIPLE, new String[] {"a", "b"}, new Image[1]); break;
        case 13: what = "List images of equal length"; new List("l", Choice.EXCLUSIVE, new String[] {"a"}, new Image[1]); break;
        case 14: what = "List getString(0) empty"; new List("l", Choice.IMPLICIT).getString(0); break;
        case 15: what = "List insert(1) empty"; new List("l", Choice.IMPLICIT).insert(1, "x", null); break;
        case 16: what = "List insert(-1)"; list3(Choice.IMPLICIT).insert(-1, "x", null); break;
        case 17: what = "List insert(3) at end"; list3(Choice.IMPLICIT).insert(3, "x", null); break;
        case 18: what = "List append null"; new List("l", Choice.IMPLICIT).append(null, null); break;
        case 19: what = "List set(3)"; list3(Choice.IMPLICIT).set(3, "x", null); break;
        case 20: what = "List set null string"; list3(Choice.IMPLICIT).set(0, null, null); break;
        case 21: what = "List delete(0) empty"; new List("l", Choice.EXCLUSIVE).delete(0); break;
        case 22: what = "List isSelected(-1)"; list3(Choice.MULTIPLE).isSelected(-1); break;
        case 23: what = "List getSelectedFlags null"; list3(Choice.MULTIPLE).getSelectedFlags(null); break;
        case 24: what = "List getSelectedFlags short"; list3(Choice.MULTIPLE).getSelectedFlags(new boolean[2]); break;
        case 25: what = "List setSelectedFlags null"; list3(Choice.EXCLUSIVE).setSelectedFlags(null); break;
        case 26: what = "List setSelectedFlags short"; list3(Choice.EXCLUSIVE).setSelectedFlags(new boolean[2]); break;
        case 27: what = "List setSelectedIndex(3)"; list3(Choice.IMPLICIT).setSelectedIndex(3, true); break;
        case 28: what = "List setFitPolicy(3)"; list3(Choice.IMPLICIT).setFitPolicy(3); break;
        case 29: what = "List setFitPolicy(-1)"; list3(Choice.IMPLICIT).setFitPolicy(-1); break;
        case 30: what = "List setFont(3)"; list3(Choice.IMPLICIT).setFont(3, null); break;
        case 31: what = "List getFont(-1)"; list3(Choice.IMPLICIT).getFont(-1); break;
        case 32: what = "List getImage(3)"; list3(Choice.IMPLICIT).getImage(3); break;
        case 33: what = "ChoiceGroup IMPLICIT"; new ChoiceGroup("c", Choice.IMPLICIT); break;
        case 34: what = "ChoiceGroup type 5"; new ChoiceGroup("c", 5); break;
        case 35: what = "ChoiceGroup POPUP"; new ChoiceGroup("c", Choice.POPUP); break;
        case 36: what = "ChoiceGroup null element"; new ChoiceGroup("c", Choice.POPUP, new String[] {null}, null); break;
        case 37: what = "ChoiceGroup delete(1)"; new ChoiceGroup("c", Choice.MULTIPLE, new String[] {"a"}, null).delete(1); break;
        case 38: what = "Form append null item"; new Form("f").append((Item) null); break;
        case 39: what = "Form append null string"; new Form("f").append((String) null); break;
        case 40: what = "Form append null image"; new Form("f").append((Image) null); break;
        case 41: {
            what = "Form append item of another form";
            StringItem s = new StringItem("s", "t");
            new Form("a").append(s);
            new Form("b").append(s);
            break;
        }
        case 42: {
            what = "Form append item twice";
            StringItem s = new StringItem("s", "t");
            Form f = new Form("a");
            f.append(s);
            f.append(s);
            break;
        }
        case 43: what = "Form insert(1) empty"; new Form("f").insert(1, new Spacer(1, 1)); break;
        case 44: what = "Form insert(-1)"; new Form("f").insert(-1, new Spacer(1, 1)); break;
        case 45: what = "Form get(0) empty"; new Form("f").get(0); break;
        case 46: what = "Form delete(0) empty"; new Form("f").delete(0); break;
        case 47: what = "Form set(0) empty"; new Form("f").set(0, new Spacer(1, 1)); break;
        case 48: what = "Form set null"; new Form("f", new Item[] {new Spacer(1, 1)}).set(0, null); break;
        case 49: what = "Form items with null"; new Form("f", two(new Spacer(1, 1), null)); break;
        case 50: {
            what = "Form items with one twice";
            Spacer s = new Spacer(1, 1);
            new Form("f", two(s, s));
            break;
        }
        case 51: what = "Form null items"; new Form("f", null); break;
        case 52: what = "Form append alert indicator"; new Form("f").append(indicator()); break;
        case 53: what = "Item setLayout(0x8000)"; new StringItem(null, "s").setLayout(0x8000); break;
        case 54: what = "Item setLayout(4)"; new StringItem(null, "s").setLayout(4); break;
        case 55: what = "Item setLayout(all bits)"; new StringItem(null, "s").setLayout(0x7F33); break;
        case 56: what = "Item setPreferredSize(-2, 0)"; new StringItem(null, "s").setPreferredSize(-2, 0); break;
        case 57: what = "Item setPreferredSize(0, -2)"; new StringItem(null, "s").setPreferredSize(0, -2); break;
        case 58: what = "Item setPreferredSize(-1, -1)"; new StringItem(null, "s").setPreferredSize(-1, -1); break;
        case 59: what = "Item addCommand null"; new StringItem(null, "s").addCommand(null); break;
        case 60: what = "Item setDefaultCommand null"; new StringItem(null, "s").setDefaultCommand(null); break;
        case 61: what = "StringItem appearance 3"; new StringItem(null, "s", 3); break;
        case 62: what = "StringItem appearance BUTTON"; new StringItem(null, "s", Item.BUTTON); break;
        case 63: what = "ImageItem layout 0x8000"; new ImageItem(null, null, 0x8000, null); break;
        case 64: what = "ImageItem appearance -1"; new ImageItem(null, null, Item.LAYOUT_CENTER, null, -1); break;
        case 65: what = "ImageItem setLayout(0x40)"; new ImageItem(null, null, 0, null).setLayout(0x40); break;
        case 66: what = "Spacer(-1, 0)"; new Spacer(-1, 0); break;
        case 67: what = "Spacer(0, -1)"; new Spacer(0, -1); break;
        case 68: what = "Spacer setMinimumSize(-1, 0)"; new Spacer(0, 0).setMinimumSize(-1, 0); break;
        case 69: what = "Spacer addCommand"; new Spacer(0, 0).addCommand(OK); break;
        case 70: what = "Spacer setDefaultCommand"; new Spacer(0, 0).setDefaultCommand(OK); break;
        case 71: what = "Spacer setLabel"; new Spacer(0, 0).setLabel("x"); break;
        case 72: what = "Spacer setLabel null"; new Spacer(0, 0).setLabel(null); break;
        case 73: what = "Gauge interactive max 0"; new Gauge(null, true, 0, 0); break;
        case 74: what = "Gauge interactive INDEFINITE"; new Gauge(null, true, Gauge.INDEFINITE, 0); break;
        case 75: what = "Gauge max 0"; new Gauge(null, false, 0, 0); break;
        case 76: what = "Gauge max -2"; new Gauge(null, false, -2, 0); break;
        case 77: what = "Gauge INDEFINITE initial 4"; new Gauge(null, false, Gauge.INDEFINITE, 4); break;
        case 78: what = "Gauge INDEFINITE initial -1"; new Gauge(null, false, Gauge.INDEFINITE, -1); break;
        case 79: what = "Gauge INDEFINITE initial 3"; new Gauge(null, false, Gauge.INDEFINITE, 3); break;
        case 80: what = "Gauge INDEFINITE setValue(4)"; new Gauge(null, false, Gauge.INDEFINITE, 0).setValue(4); break;
        case 81: what = "Gauge setMaxValue(0)"; bar().setMaxValue(0); break;
        case 82: what = "Gauge interactive setMaxValue(INDEFINITE)"; new Gauge(null, true, 5, 0).setMaxValue(Gauge.INDEFINITE); break;
        case 83: what = "Alert setTimeout(0)"; new Alert("a").setTimeout(0); break;
        case 84: what = "Alert setTimeout(-1)"; new Alert("a").setTimeout(-1); break;
        case 85: what = "Alert setTimeout(FOREVER)"; new Alert("a").setTimeout(Alert.FOREVER); break;
        case 86: what = "Alert addCommand null"; new Alert("a").addCommand(null); break;
        case 87: what = "Alert indicator interactive"; new Alert("a").setIndicator(new Gauge(null, true, 5, 0)); break;
        case 88: what = "Alert indicator with label"; new Alert("a").setIndicator(new Gauge("g", false, 5, 0)); break;
        case 89: {
            what = "Alert indicator of a form";
            Gauge g = bar();
            new Form("f").append(g);
            new Alert("a").setIndicator(g);
            break;
        }
        case 90: {
            what = "Alert indicator with a command";
            Gauge g = bar();
            g.addCommand(OK);
            new Alert("a").setIndicator(g);
            break;
        }
        case 91: {
            what = "Alert indicator with a layout";
            Gauge g = bar();
            g.setLayout(Item.LAYOUT_CENTER);
            new Alert("a").setIndicator(g);
            break;
        }
        case 92: {
            what = "Alert indicator with a locked size";
            Gauge g = bar();
            g.setPreferredSize(10, -1);
            new Alert("a").setIndicator(g);
            break;
        }
        case 93: {
            what = "Alert indicator with a listener";
            Gauge g = bar();
            g.setItemCommandListener(new ItemCommandListener() {
                public void commandAction(Command c, Item item) {
                }
            });
            new Alert("a").setIndicator(g);
            break;
        }
        case 94: what = "Alert indicator of another alert"; new Alert("b").setIndicator(indicator()); break;
        case 95: what = "indicator setLabel"; indicator().setLabel("x"); break;
        case 96: what = "indicator setLayout"; indicator().setLayout(0); break;
        case 97: what = "indicator addCommand"; indicator().addCommand(OK); break;
        case 98: what = "indicator setItemCommandListener"; indicator().setItemCommandListener(null); break;
        case 99: what = "indicator setPreferredSize"; indicator().setPreferredSize(-1, -1); break;
        case 100: what = "indicator setDefaultCommand"; indicator().setDefaultCommand(null); break;
        case 101: what = "indicator setValue"; indicator().setValue(5); break;
        case 102: what = "indicator removeCommand"; indicator().removeCommand(OK); break;
        case 103: what = "TextField maxSize 0"; new TextField(null, "", 0, TextField.ANY); break;
        case 104: what = "TextField constraints 6"; new TextField(null, "", 5, 6); break;
        case 105: what = "TextField constraints 6 with PASSWORD"; new TextField(null, "", 5, 6 | TextField.PASSWORD); break;
        case 106: what = "TextField NUMERIC 12a"; field("12a", TextField.NUMERIC); break;
        case 107: what = "TextField NUMERIC -"; field("-", TextField.NUMERIC); break;
        case 108: what = "TextField NUMERIC -12"; field("-12", TextField.NUMERIC); break;
        case 109: what = "TextField NUMERIC 1-2"; field("1-2", TextField.NUMERIC); break;
        case 110: what = "TextField DECIMAL 1.2.3"; field("1.2.3", TextField.DECIMAL); break;
        case 111: what = "TextField DECIMAL -.5"; field("-.5", TextField.DECIMAL); break;
        case 112: what = "TextField DECIMAL ."; field(".", TextField.DECIMAL); break;
        case 113: what = "TextField PHONENUMBER +81 3"; field("+81 3", TextField.PHONENUMBER); break;
        case 114: what = "TextField PHONENUMBER abc"; field("abc", TextField.PHONENUMBER); break;
        case 115: what = "TextField text over maxSize"; field("123456", TextField.ANY); break;
        case 116: what = "TextField setString over maxSize"; field("", TextField.ANY).setString("123456"); break;
        case 117: what = "TextField insert null"; field("", TextField.ANY).insert(null, 0); break;
        case 118: what = "TextField insert null chars"; field("", TextField.ANY).insert(null, 0, 0, 0); break;
        case 119: what = "TextField insert chars offset -1"; field("", TextField.ANY).insert(new char[3], -1, 1, 0); break;
        case 120: what = "TextField insert chars past end"; field("", TextField.ANY).insert(new char[3], 1, 3, 0); break;
        case 121: what = "TextField insert over maxSize"; field("1234", TextField.ANY).insert("56", 0); break;
        case 122: what = "TextField insert into NUMERIC"; field("12", TextField.NUMERIC).insert("x", 1); break;
        case 123: what = "TextField delete(-1, 1)"; field("12", TextField.ANY).delete(-1, 1); break;
        case 124: what = "TextField delete(0, 3) of 2"; field("12", TextField.ANY).delete(0, 3); break;
        case 125: what = "TextField delete leaving -"; field("-5", TextField.NUMERIC).delete(1, 1); break;
        case 126: what = "TextField setChars past end"; field("", TextField.ANY).setChars(new char[4], 2, 3); break;
        case 127: what = "TextField setChars length -1"; field("", TextField.ANY).setChars(new char[4], 0, -1); break;
        case 128: what = "TextField getChars null"; field("12", TextField.ANY).getChars(null); break;
        case 129: what = "TextField getChars short"; field("12", TextField.ANY).getChars(new char[1]); break;
        case 130: what = "TextField setMaxSize(0)"; field("12", TextField.ANY).setMaxSize(0); break;
        case 131: what = "TextField setMaxSize leaving -"; field("-5", TextField.NUMERIC).setMaxSize(1); break;
        case 132: what = "TextField setConstraints(7)"; field("", TextField.ANY).setConstraints(7); break;
        case 133: what = "TextBox maxSize -1"; new TextBox("t", null, -1, TextField.ANY); break;
        case 134: what = "TextBox PHONENUMBER abc"; new TextBox("t", "abc", 10, TextField.PHONENUMBER); break;
        case 135: what = "TextBox text over maxSize"; new TextBox("t", "abc", 2, TextField.ANY); break;
        case 136: what = "TextBox delete(1, -1)"; new TextBox("t", "abc", 5, TextField.ANY).delete(1, -1); break;
        case 137: what = "DateField mode 0"; new DateField(null, 0); break;
        case 138: what = "DateField mode 4"; new DateField(null, 4); break;
        case 139: what = "DateField setInputMode(0)"; new DateField(null, DateField.DATE).setInputMode(0); break;
        case 140: what = "DateField null zone"; new DateField(null, DateField.TIME, null); break;
        case 141: what = "notifyStateChanged outside a form"; new StringItem("s", null).notifyStateChanged(); break;
        case 142: what = "notifyStateChanged of an indicator"; indicator().notifyStateChanged(); break;
        case 143: {
            what = "notifyStateChanged after delete";
            Form f = new Form("f");
            StringItem s = new StringItem("s", null);
            f.append(s);
            f.delete(0);
            s.notifyStateChanged();
            break;
        }
        case 144: what = "notifyStateChanged without a listener"; new Form("f", new Item[] {new Spacer(0, 0)}).get(0).notifyStateChanged(); break;
        case 145: what = "CustomItem getGameAction(0)"; new Custom().getGameAction(0); break;
        default: return false;
        }
        return true;
    }

    private static String selection(Choice c) {
        boolean[] flags = new boolean[c.size() + 1];
        flags[c.size()] = true;
        int n = c.getSelectedFlags(flags);
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < c.size(); i++) {
            b.append(c.getString(i)).append(c.isSelected(i) ? "*" : "").append(' ');
        }
        return b.append("index ").append(c.getSelectedIndex()).append(" count ").append(n).append(" extra ")
                .append(flags[c.size()]).toString();
    }

    private static void show(String what, Object value) {
        System.out.println(what + ": " + value);
    }

    private void choices() {
        List l = list3(Choice.IMPLICIT);
        show("implicit", selection(l));
        l.setSelectedIndex(2, true);
        l.insert(0, "z", null);
        show("implicit insert before the selected", selection(l));
        l.delete(3);
        show("implicit delete the selected last", selection(l));
        l.setSelectedIndex(1, true);
        l.delete(1);
        show("implicit delete the selected", selection(l));
        l.setSelectedIndex(0, false);
        show("implicit deselect", selection(l));
        l.deleteAll();
        show("implicit deleteAll", selection(l));
        show("implicit append returns", l.append("n", null) + " " + selection(l));

        List e = list3(Choice.EXCLUSIVE);
        e.setSelectedFlags(new boolean[] {false, false, false});
        show("exclusive flags none", selection(e));
        e.setSelectedFlags(new boolean[] {false, true, true, false});
        show("exclusive flags two", selection(e));
        e.set(1, "B", null);
        show("exclusive set keeps", selection(e));

        List m = list3(Choice.MULTIPLE);
        show("multiple", selection(m));
        m.setSelectedIndex(0, true);
        m.setSelectedIndex(2, true);
        m.setSelectedIndex(2, false);
        m.setSelectedIndex(1, true);
        show("multiple after setSelectedIndex", selection(m));
        m.insert(1, "x", null);
        show("multiple insert", selection(m));
        m.setSelectedFlags(new boolean[] {true, false, true, true, true});
        show("multiple flags", selection(m));
        m.delete(0);
        show("multiple delete", selection(m));

        ChoiceGroup p = new ChoiceGroup("p", Choice.POPUP);
        show("popup empty", selection(p));
        p.append("a", null);
        p.append("b", null);
        show("popup appended", selection(p));
        show("fit policy", p.getFitPolicy() + " " + l.getFitPolicy());
        p.setFitPolicy(Choice.TEXT_WRAP_OFF);
        show("fit policy set", "" + p.getFitPolicy());
        Font small = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_BOLD, Font.SIZE_SMALL);
        show("font default", "" + (p.getFont(0) == Font.getDefaultFont()));
        p.setFont(1, small);
        show("font set", (p.getFont(1) == small) + " " + (p.getFont(0) == Font.getDefaultFont()));
        p.setFont(1, null);
        show("font reset", "" + (p.getFont(1) == Font.getDefaultFont()));
        Image image = Image.createImage(2, 2);
        p.set(0, "c", image);
        Image kept = p.getImage(0);
        show("mutable image copied", (kept != image) + " " + kept.isMutable() + " " + kept.getWidth());
        Image frozen = Image.createImage(image);
        p.set(1, "d", frozen);
        show("immutable image kept", "" + (p.getImage(1) == frozen));
    }

    private static String items(Form f) {
        StringBuffer b = new StringBuffer().append(f.size());
        for (int i = 0; i < f.size(); i++) {
            b.append(' ').append(f.get(i).getLabel());
        }
        return b.toString();
    }

    private void forms() {
        StringItem a = new StringItem("a", null);
        StringItem b = new StringItem("b", null);
        StringItem c = new StringItem("c", null);
        Form f = new Form("f", new Item[] {a});
        show("append returns", f.append(b) + " " + items(f));
        f.insert(0, c);
        show("insert at 0", items(f));
        f.insert(3, new StringItem("d", null));
        show("insert at end", items(f));
        f.delete(1);
        show("delete frees", items(f) + " " + new Form("g").append(a));
        StringItem e = new StringItem("e", null);
        f.set(0, e);
        show("set frees the old", items(f) + " " + new Form("g").append(c));
        f.deleteAll();
        show("deleteAll frees", items(f) + " " + new Form("g").append(e));
        f.append("text");
        Item t = f.get(0);
        show("append string", t.getClass().getName() + " " + t.getLabel() + " " + ((StringItem) t).getText());
        Image image = Image.createImage(3, 4);
        f.append(image);
        ImageItem ii = (ImageItem) f.get(1);
        show("append image", ii.getLabel() + " " + ii.getLayout() + " " + ii.getAltText() + " "
                + ii.getImage().getWidth() + " " + ii.getImage().isMutable());
        Spacer s = new Spacer(1, 1);
        try {
            new Form("f", two(s, s));
        } catch (IllegalStateException x) {
            show("refused items freed", "" + new Form("g").append(s));
        }

        final StringBuffer heard = new StringBuffer();
        Form listened = new Form("l");
        listened.setItemStateListener(new ItemStateListener() {
            public void itemStateChanged(Item item) {
                heard.append(item.getLabel()).append(' ');
            }
        });
        StringItem in = new StringItem("in", null);
        StringItem out = new StringItem("out", null);
        listened.append(in);
        listened.append(out);
        out.notifyStateChanged();
        in.notifyStateChanged();
        listened.setItemStateListener(null);
        out.notifyStateChanged();
        show("item state listener heard", heard.toString().trim());
    }

    private static String sizes(Item i) {
        return i.getMinimumWidth() + "x" + i.getMinimumHeight() + " preferred " + i.getPreferredWidth() + "x"
                + i.getPreferredHeight();
    }

    /** No label: a label's width, which an item's widths take, is the font's. */
    private static final class Custom extends CustomItem {
        Custom() {
            super(null);
        }

        protected int getMinContentWidth() {
            return 7;
        }

        protected int getMinContentHeight() {
            return 8;
        }

        protected int getPrefContentWidth(int height) {
            return 20;
        }

        protected int getPrefContentHeight(int width) {
            return 30;
        }

        protected void paint(Graphics g, int w, int h) {
        }

        int modes() {
            return getInteractionModes();
        }
    }

    /** The game action of keyCode from the canvas or else the item; "none" for an invalid code. */
    private static String gameAction(Canvas canvas, CustomItem item, int keyCode) {
        try {
            return "" + (canvas != null ? canvas.getGameAction(keyCode) : item.getGameAction(keyCode));
        } catch (IllegalArgumentException e) {
            return "none";
        }
    }

    private void items() {
        StringItem s = new StringItem("label", "text", Item.HYPERLINK);
        show("string item", s.getLabel() + " " + s.getText() + " " + s.getAppearanceMode() + " " + s.getLayout()
                + " " + (s.getFont() == Font.getDefaultFont()));
        s.setLabel(null);
        s.setText(null);
        s.setLayout(Item.LAYOUT_2 | Item.LAYOUT_VCENTER | Item.LAYOUT_RIGHT);
        Font large = Font.getFont(Font.FACE_MONOSPACE, Font.STYLE_PLAIN, Font.SIZE_LARGE);
        s.setFont(large);
        show("string item set", s.getLabel() + " " + s.getText() + " " + s.getLayout() + " " + (s.getFont() == large));
        s.setFont(null);
        show("string item font reset", "" + (s.getFont() == Font.getDefaultFont()));

        ImageItem im = new ImageItem("i", null, Item.LAYOUT_NEWLINE_AFTER | Item.LAYOUT_CENTER, "alt", Item.BUTTON);
        show("image item", im.getLabel() + " " + im.getImage() + " " + im.getLayout() + " " + im.getAltText() + " "
                + im.getAppearanceMode());
        im.setAltText(null);
        Image mutable = Image.createImage(5, 6);
        im.setImage(mutable);
        show("image item set", im.getAltText() + " " + (im.getImage() != mutable) + " " + im.getImage().isMutable()
                + " " + im.getImage().getHeight());

        Spacer sp = new Spacer(5, 6);
        show("spacer", sizes(sp));
        sp.setPreferredSize(2, 9);
        show("spacer locked 2x9", sizes(sp));
        sp.setPreferredSize(-1, -1);
        sp.setMinimumSize(0, 3);
        show("spacer unlocked, minimum 0x3", sizes(sp) + " label " + sp.getLabel());

        Custom c = new Custom();
        show("custom item", sizes(c) + " modes " + c.modes());
        c.setPreferredSize(11, 4);
        show("custom item locked 11x4", sizes(c));
        Canvas canvas = new Canvas() {
            protected void paint(Graphics g) {
            }
        };
        show("custom item UP key", "" + c.getGameAction(canvas.getKeyCode(Canvas.UP)));
        int same = 0;
        for (int k = -30; k <= 60; k++) {
            if (gameAction(canvas, null, k).equals(gameAction(null, c, k))) {
                same++;
            }
        }
        show("custom item game actions as the canvas's, key codes -30..60", "" + same);
    }

    private void gauges() {
        Gauge g = new Gauge("g", false, 10, 15);
        show("gauge clamps the initial value", g.getValue() + " of " + g.getMaxValue() + " " + g.isInteractive());
        g.setValue(-3);
        show("gauge setValue(-3)", "" + g.getValue());
        g.setValue(10);
        g.setMaxValue(5);
        show("gauge smaller maximum", g.getValue() + " of " + g.getMaxValue());
        g.setMaxValue(Gauge.INDEFINITE);
        show("gauge to INDEFINITE", g.getValue() + " of " + g.getMaxValue());
        g.setValue(Gauge.INCREMENTAL_UPDATING);
        show("gauge INCREMENTAL_UPDATING", "" + g.getValue());
        g.setMaxValue(7);
        show("gauge from INDEFINITE", g.getValue() + " of " + g.getMaxValue());
        Gauge i = new Gauge(null, true, 3, 2);
        i.setMaxValue(1);
        show("interactive gauge", i.getValue() + " of " + i.getMaxValue() + " " + i.isInteractive());
    }

    private void alerts() {
        Alert a = new Alert("title", "text", null, null);
        show("alert", a.getTitle() + " " + a.getString() + " " + a.getImage() + " " + a.getType() + " "
                + a.getIndicator() + " " + (a.getTimeout() == a.getDefaultTimeout()) + " " + (a.getDefaultTimeout() > 0));
        a.setTimeout(1500);
        show("alert timeout set", "" + a.getTimeout());
        a.addCommand(OK);
        show("alert one command", "" + a.getTimeout());
        a.addCommand(BACK);
        show("alert two commands: modal", "" + a.getTimeout());
        a.addCommand(Alert.DISMISS_COMMAND);
        a.removeCommand(Alert.DISMISS_COMMAND);
        a.removeCommand(OK);
        show("alert one command again", "" + a.getTimeout());
        a.setTimeout(Alert.FOREVER);
        show("alert FOREVER", "" + a.getTimeout());
        Command d = Alert.DISMISS_COMMAND;
        show("dismiss command", d.getLabel() + " " + d.getCommandType() + " " + d.getPriority());
        Command s = List.SELECT_COMMAND;
        show("select command", "[" + s.getLabel() + "] " + s.getCommandType() + " " + s.getPriority());
        a.setString(null);
        Image mutable = Image.createImage(4, 4);
        a.setImage(mutable);
        show("alert set", a.getString() + " " + (a.getImage() != mutable) + " " + a.getImage().isMutable());

        Gauge first = bar();
        Gauge second = bar();
        a.setIndicator(first);
        a.setIndicator(first);
        show("same indicator again", "" + (a.getIndicator() == first));
        a.setIndicator(second);
        show("replaced indicator freed", (a.getIndicator() == second) + " " + new Form("f").append(first));
        a.setIndicator(null);
        show("removed indicator freed", a.getIndicator() + " " + new Form("f").append(second));
        Gauge running = new Gauge(null, false, Gauge.INDEFINITE, Gauge.CONTINUOUS_RUNNING);
        a.setIndicator(running);
        running.setValue(Gauge.INCREMENTAL_IDLE);
        show("indicator value", "" + running.getValue());
    }

    private static String text(TextField t) {
        return "[" + t.getString() + "] size " + t.size() + " caret " + t.getCaretPosition() + " max " + t.getMaxSize();
    }

    private void texts() {
        TextField t = new TextField("t", null, 10, TextField.ANY);
        show("text null", text(t));
        t.setString("abc");
        show("text set", text(t));
        t.insert("XY", -5);
        show("text insert at -5", text(t));
        t.insert("Z", 99);
        show("text insert at 99", text(t));
        t.insert(new char[] {'1', '2', '3'}, 1, 2, 2);
        show("text insert chars", text(t));
        t.delete(0, 2);
        show("text delete", text(t));
        char[] out = new char[12];
        show("text getChars", t.getChars(out) + " " + new String(out, 0, t.size()));
        t.setChars(new char[] {'p', 'q', 'r'}, 1, 2);
        show("text setChars", text(t));
        t.setChars(null, 5, 5);
        show("text setChars null", text(t));
        t.setString("abcdefgh");
        show("text setMaxSize(3)", t.setMaxSize(3) + " " + text(t));
        t.setConstraints(TextField.NUMERIC | TextField.PASSWORD);
        show("text NUMERIC empties abc", text(t) + " constraints " + t.getConstraints());
        t.setString("-12");
        t.setConstraints(TextField.DECIMAL);
        show("text DECIMAL keeps -12", text(t) + " constraints " + t.getConstraints());
        t.setInitialInputMode("UCB_BASIC_LATIN");
        t.setInitialInputMode(null);
        show("text input mode", text(t));
        TextBox b = new TextBox("box", "hello", 8, TextField.ANY | TextField.UNEDITABLE);
        b.insert("!", 5);
        b.delete(0, 1);
        show("text box", b.getTitle() + " " + b.getString() + " " + b.size() + " " + b.getCaretPosition() + " "
                + b.getMaxSize() + " " + b.getConstraints());
        b.setConstraints(TextField.EMAILADDR);
        b.setString(null);
        show("text box emptied", "[" + b.getString() + "] " + b.size() + " " + b.getConstraints());
    }

    private static String date(DateField d) {
        Date v = d.getDate();
        return d.getInputMode() + " " + (v == null ? "null" : "" + v.getTime());
    }

    private void dates() {
        final long day = 86400000L;
        final long hour = 3600000L;
        DateField d = new DateField("d", DateField.DATE, TimeZone.getTimeZone("GMT"));
        show("date unset", date(d));
        d.setDate(new Date(10 * day + 5 * hour + 7));
        show("DATE drops the time", date(d));
        d.setInputMode(DateField.DATE_TIME);
        d.setDate(new Date(10 * day + 5 * hour + 7));
        show("DATE_TIME keeps", date(d));
        d.setInputMode(DateField.TIME);
        show("TIME moves to the first day", date(d));
        d.setDate(new Date(2 * day + hour));
        show("TIME refuses another day", date(d));
        d.setDate(new Date(23 * hour));
        show("TIME on the first day", date(d));
        Date given = new Date(hour);
        d.setDate(given);
        given.setTime(0);
        show("date copied in", date(d));
        d.getDate().setTime(0);
        show("date copied out", date(d));
        d.setDate(null);
        show("date null", date(d));
        DateField tokyo = new DateField(null, DateField.DATE, TimeZone.getTimeZone("Asia/Tokyo"));
        tokyo.setDate(new Date(0));
        show("DATE in Tokyo", date(tokyo));
        DateField t = new DateField(null, DateField.TIME, TimeZone.getTimeZone("Asia/Tokyo"));
        t.setDate(new Date(-9 * hour + 30 * 60000L));
        show("TIME in Tokyo", date(t));
        t.setDate(new Date(15 * hour));
        show("TIME in Tokyo on the second day", date(t));
    }

    private void commands() {
        Command c = new Command("short", "long", Command.ITEM, -3);
        show("command", c.getLabel() + " " + c.getLongLabel() + " " + c.getCommandType() + " " + c.getPriority());
        Command p = new Command("plain", Command.EXIT, 2);
        show("command without long label", p.getLabel() + " " + p.getLongLabel() + " " + p.getCommandType() + " "
                + p.getPriority());
        Ticker t = new Ticker("");
        t.setString("news");
        show("ticker", t.getString());
        Form f = new Form(null);
        f.setTicker(t);
        f.setTitle("title");
        show("form title and ticker", f.getTitle() + " " + (f.getTicker() == t));
        f.setTicker(null);
        f.setTitle(null);
        show("form title and ticker removed", f.getTitle() + " " + f.getTicker());
    }
}
