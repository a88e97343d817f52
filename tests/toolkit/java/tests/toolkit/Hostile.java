package tests.toolkit;

import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.Ticker;

/**
 * What a MIDlet may throw at titles, labels, tickers, gauges and alerts: a
 * 200,000-character alert text (shown), a 100,000-character
 * label, a 10,000-character title, a null ticker text, gauge values and
 * maxima out of range and an interactive indicator. Each ends with its
 * MIDP exception or is done, and the run goes on.
 */
public class Hostile extends Script {
    void steps() throws InterruptedException {
        Form form = new Form(repeat("Title ", 10000 / 6 + 1).substring(0, 10000));
        form.append(new StringItem(repeat("label ", 100000 / 6 + 1).substring(0, 100000), "under a long label"));
        show(form);
        System.out.println("title " + form.getTitle().length() + ", body " + form.getWidth() + "x"
                + form.getHeight());
        marker("form");
        Alert alert = new Alert("Long", repeat("words of a long text ", 10000), null, null);
        alert.setTimeout(Alert.FOREVER);
        show(alert);
        System.out.println("alert text " + alert.getString().length());
        marker("alert");
        check("new Ticker(null)", new Runnable() {
            public void run() {
                new Ticker(null);
            }
        });
        final Ticker ticker = new Ticker("ticker");
        check("Ticker.setString(null)", new Runnable() {
            public void run() {
                ticker.setString(null);
            }
        });
        check("interactive maximum 0", new Runnable() {
            public void run() {
                new Gauge(null, true, 0, 0);
            }
        });
        check("interactive INDEFINITE", new Runnable() {
            public void run() {
                new Gauge(null, true, Gauge.INDEFINITE, 0);
            }
        });
        check("maximum -2", new Runnable() {
            public void run() {
                new Gauge(null, false, -2, 0);
            }
        });
        check("INDEFINITE value 4", new Runnable() {
            public void run() {
                new Gauge(null, false, Gauge.INDEFINITE, 4);
            }
        });
        final Gauge gauge = new Gauge("g", true, 10, 99);
        System.out.println("value 99 of 10 is " + gauge.getValue());
        gauge.setValue(Integer.MIN_VALUE);
        System.out.println("value MIN_VALUE is " + gauge.getValue());
        check("setMaxValue(0)", new Runnable() {
            public void run() {
                gauge.setMaxValue(0);
            }
        });
        check("interactive indicator", new Runnable() {
            public void run() {
                new Alert("a").setIndicator(new Gauge(null, true, 5, 1));
            }
        });
        check("labelled indicator", new Runnable() {
            public void run() {
                new Alert("a").setIndicator(new Gauge("label", false, 5, 1));
            }
        });
    }

    private static void check(String what, Runnable r) {
        PeerEvents.check(what, r);
    }

    private static String repeat(String s, int times) {
        StringBuffer b = new StringBuffer(s.length() * times);
        for (int i = 0; i < times; i++) {
            b.append(s);
        }
        return b.toString();
    }
}
