/* Describes one DFF and its nets, with the creation time masked. */
ZEBNET, 4
PROG, TORVASK, 3.31, Created from top.qel: <TIME>: Options: 
PART, 3020PC68
SYM, U1, DFF
PIN, D, I, A
PIN, C, I, CLK
PIN, Q, O, B
END
SIG, B, X
EXT, A, I, 
EOF
