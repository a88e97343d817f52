package bench;

/** String building with StringBuffer and String.valueOf, and searches with indexOf. */
public class Strings {
    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        long sum = 0;
        int hash = 0;
        for (int round = 0; round < n; round++) {
            StringBuffer sb = new StringBuffer();
            for (int i = 0; i < 40; i++) {
                sb.append(String.valueOf(round * 40 + i));
                sb.append(i % 3 == 0 ? "-x" : ",");
                sb.append((char) ('a' + i % 26));
            }
            String s = sb.toString();
            int from = 0;
            int hits = 0;
            while ((from = s.indexOf("-x", from)) >= 0) { hits++; from += 2; }
            sum += hits + s.indexOf('q') + s.lastIndexOf(',') + s.length();
            String part = s.substring(s.length() / 4, s.length() / 2);
            hash = hash * 31 + part.hashCode();
            if (s.startsWith(String.valueOf(round * 40))) sum++;
            sum += s.toUpperCase().charAt(s.length() - 1);
        }
        System.out.println("Strings " + n + " " + sum + " " + hash);
    }
}
