! The smallest routine: a return whose delay slot sets the result.
	rts
	mov	#7,r0
