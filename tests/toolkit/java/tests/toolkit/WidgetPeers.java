package tests.toolkit;

import com.vostel.joe.JoeAlert;
import com.vostel.joe.JoeButton;
import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeContainer;
import com.vostel.joe.JoeGauge;
import com.vostel.joe.JoeLabel;
import com.vostel.joe.JoeMIDP;
import com.vostel.joe.JoeTicker;
import com.vostel.joe.JoeTitle;
import javax.microedition.lcdui.AlertType;
import javax.microedition.midlet.MIDlet;

/**
 * The widget peers used directly: each peer's checks (printed with the
 * exception thrown), null and very long texts, the alert's type mapping,
 * its ticker and gauge held by one owner at a time and outliving the
 * alert, and the gauge's clamping and running steps.
 */
public class WidgetPeers extends MIDlet {
    protected void startApp() {
        texts();
        alert();
        gauge();
        notifyDestroyed();
    }

    private static void texts() {
        JoeTitle title = new JoeTitle(JoeMIDP.OWNER_TITLE);
        JoeLabel label = new JoeLabel(JoeMIDP.OWNER_LABEL);
        JoeTicker ticker = new JoeTicker(JoeMIDP.OWNER_TICKER);
        JoeButton button = new JoeButton(JoeMIDP.OWNER_STRING_ITEM);
        title.setText(null);
        label.setText(null);
        ticker.setText(null);
        button.setText(null);
        System.out.println("null texts: title has a width " + (title.getMinimumWidth() > 0) + ", label kind "
                + label.getKind() + ", ticker kind " + ticker.getKind() + ", button kind " + button.getKind());
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < 10000; i++) {
            b.append("word ");
        }
        String longText = b.toString();
        title.setText(longText);
        label.setText(longText);
        label.setSize(200, 0);
        System.out.println("long label: height for 200 " + (label.getPreferredHeight(200) > 1000));
        ticker.setText("moving");
        ticker.setSize(60, 20);
        ticker.update();
        System.out.println("title state " + title.getState() + ", label state " + label.getState());
        final JoeButton bt = button;
        PeerEvents.check("button image -2", new Runnable() {
            public void run() {
                bt.setImage(-2);
            }
        });
        System.out.println("button pressed " + button.isPressed());
        title.destroy();
        label.destroy();
        ticker.destroy();
        button.destroy();
    }

    private static void alert() {
        final JoeAlert alert = new JoeAlert(JoeMIDP.OWNER_ALERT);
        final JoeAlert other = new JoeAlert(JoeMIDP.OWNER_ALERT);
        AlertType[] types = {AlertType.ALARM, AlertType.CONFIRMATION, AlertType.ERROR, AlertType.INFO,
            AlertType.WARNING};
        StringBuffer mapped = new StringBuffer("types");
        for (int i = 0; i < types.length; i++) {
            mapped.append(' ').append(alert.setType(types[i])).append(' ').append(alert.getType());
        }
        System.out.println(mapped);
        System.out.println("type null taken " + alert.setType(null) + ", own type taken "
                + alert.setType(new AlertType() {}) + ", type " + alert.getType());
        alert.setTitle("Heads up");
        alert.setTitle(null);
        alert.setString(null);
        alert.setString("message");

        final JoeTicker ticker = new JoeTicker(JoeMIDP.OWNER_TICKER);
        final JoeGauge gauge = new JoeGauge(JoeMIDP.OWNER_ALERT_INDICATOR);
        final JoeContainer box = new JoeContainer(JoeMIDP.OWNER_FORM_BODY);
        final JoeGauge boxed = new JoeGauge(JoeMIDP.OWNER_GAUGE);
        box.insert(0, boxed);
        alert.setTicker(ticker);
        alert.setGauge(gauge);
        PeerEvents.check("ticker to another alert", new Runnable() {
            public void run() {
                other.setTicker(ticker);
            }
        });
        PeerEvents.check("gauge of a container", new Runnable() {
            public void run() {
                other.setGauge(boxed);
            }
        });
        PeerEvents.check("gauge into a container", new Runnable() {
            public void run() {
                box.insert(0, gauge);
            }
        });
        alert.setTicker(null);
        other.setTicker(ticker);
        System.out.println("ticker moved: " + (other.getTicker() == ticker) + " " + (alert.getTicker() == null));
        ticker.destroy();
        System.out.println("ticker destroyed: other ticker " + other.getTicker());
        PeerEvents.check("destroyed ticker", new Runnable() {
            public void run() {
                alert.setTicker(ticker);
            }
        });
        final JoeTicker second = new JoeTicker(JoeMIDP.OWNER_TICKER);
        alert.setTicker(second);
        alert.destroy();
        second.setText("still here");
        second.update();
        gauge.setValue(1);
        System.out.println("alert destroyed: gauge value " + gauge.getValue() + ", can join another "
                + canJoin(other, gauge));
        PeerEvents.check("destroyed alert", new Runnable() {
            public void run() {
                alert.setString("x");
            }
        });
        other.destroy();
        second.destroy();
        gauge.destroy();
        box.destroy();
        boxed.destroy();
    }

    private static boolean canJoin(JoeAlert a, JoeGauge g) {
        a.setGauge(g);
        return a.getGauge() == g;
    }

    private static void gauge() {
        final JoeGauge g = new JoeGauge(JoeMIDP.OWNER_GAUGE);
        g.setMaxValue(3);
        g.setValue(5);
        System.out.println("value 5 of 3: " + g.getValue());
        g.setMaxValue(2);
        System.out.println("maximum 2: " + g.getValue());
        PeerEvents.check("value -1", new Runnable() {
            public void run() {
                g.setValue(-1);
            }
        });
        PeerEvents.check("maximum 0", new Runnable() {
            public void run() {
                g.setMaxValue(0);
            }
        });
        PeerEvents.check("mode 2", new Runnable() {
            public void run() {
                g.setMode(2);
            }
        });
        PeerEvents.check("increment interactive", new Runnable() {
            public void run() {
                g.increment(0);
            }
        });
        g.setMode(JoeGauge.MODE_RUNNING);
        g.setValue(g.getMaxValue());
        g.increment(1);
        int up = g.getValue();
        g.decrement(1);
        System.out.println("running: maximum " + g.getMaxValue() + ", round up " + up + ", round down "
                + g.getValue());
        g.idle(2);
        System.out.println("idle keeps " + g.getValue() + ", state " + g.getState()
                + (g.getState() == JoeComponent.STATE_NORMAL ? " normal" : ""));
        g.destroy();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
