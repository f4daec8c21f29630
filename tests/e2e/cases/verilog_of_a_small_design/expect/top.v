// Merged design written by TORVASK 3.31 from top-1.qel

(* blackbox *)
module BUF (I, O);
  input I;
  output O;
endmodule

(* blackbox *)
module EQN (O, A, B);
  output O;
  input A;
  input B;
endmodule

(* blackbox *)
module IBUF (I, O);
  input I;
  output O;
endmodule

(* blackbox *)
module INV (I, O);
  input I;
  output O;
endmodule

(* blackbox *)
module MISSING (Z);
  input Z;
endmodule

(* blackbox *)
module PADCELL (P, Q, EN);
  inout P;
  output Q;
  input EN;
endmodule

(* blackbox *)
module XOR (I0, I1, O);
  input I0;
  input I1;
  output O;
endmodule

module \top-1  (\2ND , \wire , OUT, EN, BIDIR);
  input \2ND ;
  input \wire ;
  output OUT;
  output EN;
  inout BIDIR;
  wire \U2/NS ;
  wire \U1/NS ;
  wire Z9;
  wire Y;
  wire S9;
  wire S;
  wire B2;
  wire \$NY ;
  (* INIT = "say \"hi\" \\ ok" *)
  PADCELL X1 (.P(BIDIR), .Q(\wire ));
  PADCELL X2 (.P(BIDIR), .EN(EN));
  MISSING M1 (.Z(S));
  BUF S_2 (.I(EN), .O(S9));
  INV \U1/G1  (.I(\U1/NS ), .O(Z9));
  (* LOC = "LOC<>P3;LOC=P4" *)
  IBUF B1 (.I(\2ND ), .O(B2));
  INV \module  (.I(Y), .O(\$NY ));
  (* EQN = "(A*B)+\"C\\D\"" *)
  EQN E1 (.A(S), .B(EN), .O(Y));
  (* LOC = "CLB_R2C2" *)
  INV \U2/begin  (.I(OUT), .O(\U2/NS ));
  (* LOC = "CLB_R2C2" *)
  XOR \U2/G1  (.I0(S), .I1(\2ND ), .O(OUT));
  INV \U1/begin  (.I(S), .O(\U1/NS ));
  XOR \U1/G1_2  (.I0(\wire ), .I1(\2ND ), .O(S));
endmodule
