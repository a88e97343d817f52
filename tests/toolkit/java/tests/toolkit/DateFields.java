package tests.toolkit;

import com.vostel.joe.JoeDateField;
import com.vostel.joe.JoeMIDP;
import java.util.Date;
import java.util.TimeZone;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.DateField;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;

/**
 * DateFields in a Form, edited with the keys midprun posts at this script
 * thread's markers, with the helpers of Forms. The script waits for what
 * the keys cause: the state listener's call after a save, or settle (two
 * serial calls one after the other: the second runs after whatever the
 * keys made the toolkit post), never on a clock. Every field is in Asia/Tokyo (UTC+9, no daylight time).
 *
 *   fields   DATE 4 October 2024, TIME 13:05, DATE_TIME of the instant
 *            15:30 UTC on 4 October (00:30 on the 5th in Tokyo), and a
 *            DATE without a value;
 *   open     DOWN focuses the first field, SELECT opens the editor:
 *   calendar October 2024, the 4th in the grey box, "back" and "save";
 *   edit     RIGHT, then "save": the 5th is the value, told to the
 *            listener;
 *   saved    the Form again, the first field showing the 5th;
 *   reopen   SELECT opens the editor again; at back RIGHT and "back"
 *            leave the value as it was;
 *   lines    DOWN twice reach DATE_TIME's date line, DOWN again its time
 *            line before the Form moves on; at up UP goes back to its date
 *            line, UP again to the TIME field, DOWN to DATE_TIME's date
 *            line (up2); at down DOWN to its time line again;
 *   clock    SELECT on the time line opens the clock at 00:30; at
 *            clockkeys UP and "save" make it 01:30;
 *   changed  setDate and setInputMode while shown: the empty field shows
 *            1 January 1970, the TIME field both lines;
 *   leave    SELECT opens the editor again; another screen shown over
 *            the Form closes it unsaved, so that at again SELECT opens it
 *            once more (a field still editing would end the VM); the field
 *            deleted while it is open closes it unsaved:
 *   left     the Form without it, painted again;
 *   hostile  values outside the field's calendar show the placeholder and
 *            are kept; wrong modes, null labels and the peer called
 *            directly with values it refuses.
 */
public class DateFields extends Forms implements ItemStateListener {
    private static final TimeZone TOKYO = TimeZone.getTimeZone("Asia/Tokyo");
    private static final long HOUR = 3600000L;
    /** 4 October 2024 00:00 UTC. */
    private static final long OCTOBER_4 = 1728000000000L;

    public void run() {
        try {
            edit();
            hostile();
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
        }
        notifyDestroyed();
    }

    public void itemStateChanged(Item item) {
        System.out.println("state " + item.getLabel() + " " + time(((DateField) item).getDate()));
        signal();
    }

    private static String time(Date d) {
        return d == null ? "null" : String.valueOf(d.getTime());
    }

    private static DateField field(String label, int mode, long time) {
        DateField f = new DateField(label, mode, TOKYO);
        f.setDate(new Date(time));
        return f;
    }

    private void edit() {
        Form f = new Form("Dates");
        DateField date = field("Date", DateField.DATE, OCTOBER_4 - 9 * HOUR);
        DateField clock = field("Time", DateField.TIME, 4 * HOUR + 5 * 60000L);
        DateField both = field("Both", DateField.DATE_TIME, OCTOBER_4 + 15 * HOUR + 30 * 60000L);
        DateField none = new DateField("None", DateField.DATE, TOKYO);
        f.append(date);
        f.append(clock);
        f.append(both);
        f.append(none);
        f.setItemStateListener(this);
        // Commands on both soft keys: the release of "back" or "save" must
        // not fire them.
        f.addCommand(new Command("Done", Command.SCREEN, 1));
        f.addCommand(new Command("Exit", Command.EXIT, 1));
        f.setCommandListener(this);
        show(f);
        System.out.println("both " + time(both.getDate()) + ", none " + time(none.getDate()));
        System.out.println("@fields");
        System.out.println("@open");
        settle();
        System.out.println("@calendar");
        System.out.println("@edit");
        await(1);
        painted();
        System.out.println("@saved");
        System.out.println("@reopen");
        settle();
        System.out.println("@back");
        settle();
        painted();
        System.out.println("after back " + time(date.getDate()));
        System.out.println("@lines");
        settle();
        painted();
        System.out.println("@lines2");
        System.out.println("@up");
        settle();
        painted();
        System.out.println("@up2");
        System.out.println("@down");
        settle();
        System.out.println("@clock");
        settle();
        System.out.println("@clockshot");
        System.out.println("@clockkeys");
        await(2);
        // The editor's close repaints the field after the save's event.
        settle();
        none.setDate(new Date(0));
        clock.setInputMode(DateField.DATE_TIME);
        // Two fields' repaint requests meet in one wake; the paint it asks
        // for asks for the whole form again, painted only a hop later.
        settle();
        System.out.println("none " + time(none.getDate()) + ", time mode " + clock.getInputMode() + " "
                + time(clock.getDate()));
        System.out.println("@changed");
        System.out.println("@leave");
        settle();
        show(new Form("Away"));
        show(f);
        System.out.println("@again");
        settle();
        f.delete(2);
        settle();
        painted();
        System.out.println("after leave " + time(both.getDate()) + ", " + f.size() + " items");
        System.out.println("@left");
    }

    private void hostile() {
        Form f = new Form("Hostile");
        final DateField big = new DateField(null, DateField.DATE_TIME, TOKYO);
        final DateField small = new DateField(null, DateField.DATE_TIME, TOKYO);
        final DateField gap = new DateField("Gap", DateField.DATE_TIME, TimeZone.getTimeZone("GMT"));
        big.setDate(new Date(Long.MAX_VALUE));
        small.setDate(new Date(Long.MIN_VALUE));
        // 10 October 1582 of the proleptic Gregorian calendar, a day the
        // field's calendar skips.
        gap.setDate(new Date(-12219292800000L - 5 * 86400000L));
        gap.setLabel(null);
        f.append(big);
        f.append(small);
        f.append(gap);
        show(f);
        System.out.println("kept " + time(big.getDate()) + " " + time(small.getDate()) + " " + time(gap.getDate()));
        PeerEvents.check("new DateField(null, 0)", new Runnable() {
            public void run() {
                new DateField(null, 0);
            }
        });
        PeerEvents.check("setInputMode(4)", new Runnable() {
            public void run() {
                big.setInputMode(4);
            }
        });
        final JoeDateField peer = new JoeDateField(JoeMIDP.OWNER_DATE_FIELD);
        int[][] refused = {{2024, 12, 1, 0, 0}, {2024, 1, 0, 0, 0}, {2024, 1, 1, 24, 0}, {0, 0, 1, 0, 0},
            {1582, 9, 10, 0, 0}, {2023, 1, 29, 0, 0}, {2024, 0, 1, 0, 60}};
        for (int i = 0; i < refused.length; i++) {
            final int[] v = refused[i];
            PeerEvents.check("setTime(" + v[0] + ", " + v[1] + ", " + v[2] + ", " + v[3] + ", " + v[4] + ")",
                    new Runnable() {
                        public void run() {
                            peer.setTime(v[0], v[1], v[2], v[3], v[4]);
                        }
                    });
        }
        PeerEvents.check("getTime() without a value", new Runnable() {
            public void run() {
                peer.getTime();
            }
        });
        PeerEvents.check("setMode(0)", new Runnable() {
            public void run() {
                peer.setMode(0);
            }
        });
        peer.setTime(1500, 1, 29, 23, 59);
        peer.setLabel(null);
        int[] t = peer.getTime();
        System.out.println("peer " + t[0] + "-" + t[1] + "-" + t[2] + " " + t[3] + ":" + t[4] + " mode " + peer.getMode());
        peer.destroy();
        painted();
        System.out.println("@hostile");
    }

    /**
     * Waits until what the keys posted before it caused has run: the first
     * serial call runs after the keys, the second after what their
     * handling posted.
     */
    private void settle() {
        painted();
        painted();
    }
}
