package tests.toolkit;

import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.Ticker;

/**
 * Titles, tickers and labels on two Forms that share one Ticker:
 *
 *   first    the ticker above the title, labelled items: a short label, one
 *            wrapped to two lines, one with a line feed, one right-aligned by
 *            its layout;
 *   changed  the title and a label changed, a label removed, while shown;
 *   untitled the title removed: the ticker sits on the body;
 *   second   the ticker's text changed while the first Form showed; the
 *            second Form, shown next, has the new text too.
 *
 * The ticker moves with the Display's timer: the check leaves its row out.
 */
public class Chrome extends Script {
    void steps() throws InterruptedException {
        Ticker ticker = new Ticker("News of the day: the ticker runs across the top of the screen");
        Form first = new Form("First title");
        first.setTicker(ticker);
        StringItem shortOne = new StringItem("Short", "text");
        shortOne.setLayout(Item.LAYOUT_NEWLINE_AFTER);
        StringItem wrapped = new StringItem("A label long enough to wrap onto a second line here", "wrapped");
        wrapped.setLayout(Item.LAYOUT_NEWLINE_AFTER);
        StringItem feed = new StringItem("Line\nfeed", "lf");
        feed.setLayout(Item.LAYOUT_NEWLINE_AFTER);
        StringItem right = new StringItem("Right", "aligned");
        right.setLayout(Item.LAYOUT_RIGHT | Item.LAYOUT_NEWLINE_BEFORE);
        first.append(shortOne);
        first.append(wrapped);
        first.append(feed);
        first.append(right);
        show(first);
        System.out.println("first body " + first.getWidth() + "x" + first.getHeight());
        marker("first");
        first.setTitle("Changed");
        shortOne.setLabel("Relabelled");
        wrapped.setLabel(null);
        System.out.println("label " + shortOne.getLabel() + ", removed " + wrapped.getLabel());
        marker("changed");
        first.setTitle(null);
        System.out.println("untitled body " + first.getWidth() + "x" + first.getHeight());
        marker("untitled");
        ticker.setString("Fresh news");
        Form second = new Form("Second");
        second.setTicker(ticker);
        second.append(new StringItem("Plain", "no ticker change needed"));
        show(second);
        System.out.println("second ticker " + second.getTicker().getString() + ", shared "
                + (second.getTicker() == first.getTicker()));
        marker("second");
        second.setTicker(null);
        System.out.println("no ticker body " + second.getWidth() + "x" + second.getHeight());
        marker("noticker");
    }
}
