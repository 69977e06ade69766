! A routine that calls a subroutine and returns: R0 = 1 + 10 + 2.
	sts.l	pr,@-r15
	bsr	sub
	mov	#1,r0
	add	#2,r0
	lds.l	@r15+,pr
	rts
	nop
sub:
	rts
	add	#10,r0
