package tests.toolkit;

/**
 * The Form of Popups with every key pressed before it is first shown: the
 * marker line "@start" comes before setCurrent, and its steps press down
 * (focus the group), select (open), down, select (choose "Swept") and
 * release the right soft key (Done). The display holds them until the Form
 * has been painted, then hands each over only after what the one before
 * it caused: the list's opening runs before the down that moves in it.
 */
public class PopupsEarly extends Popups {
    protected void startApp() {
        System.out.println("@start");
        show();
    }
}
