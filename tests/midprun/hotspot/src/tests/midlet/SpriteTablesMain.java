package tests.midlet;

/** Prints the sprite tables over the HotSpot reference sprite. */
public final class SpriteTablesMain {
    private SpriteTablesMain() {
    }

    public static void main(String[] args) {
        SpriteTables.print(new RefSprites());
    }
}
