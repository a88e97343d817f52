package javax.microedition.rms;

/**
 * Orders the records of an enumeration.
 */
public interface RecordComparator {
    /** The two records sort the same. */
    int EQUIVALENT = 0;
    /** The first record sorts after the second. */
    int FOLLOWS = 1;
    /** The first record sorts before the second. */
    int PRECEDES = -1;

    /** EQUIVALENT, FOLLOWS or PRECEDES for rec1 against rec2. */
    int compare(byte[] rec1, byte[] rec2);
}
